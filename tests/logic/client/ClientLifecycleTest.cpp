/*
 * Follows the home and the battle that kv::ClientLogic holds, from entering through replacement to
 * release, along with the queries that depend on them. Client state and logic type change together
 * with these objects, and queries made without a home fall back to fixed answers. A traced battle
 * writes its own end into a log, which shows when the logic destroys it. The remaining tests set
 * values on the avatar or the home and read them back through the logic.
 */
#include "support/logic/ClientLogicFixture.h"

#include "foundation/util/LogicLong.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "codec/ByteStream.h"

namespace {

using clienttest::ClientLogicTest;

// A battle stand-in that tells when it is destructed and deleted.
class TracedBattle : public LogicRealtimeListener {
public:
    // Keeps a reference to the log, so the log must outlive the battle.
    explicit TracedBattle(std::vector<std::string>& log) : m_log(log) {}
    ~TracedBattle() override { m_log.push_back("deleted"); }
    // Only notes the call and frees nothing; the "deleted" entry comes from the destructor, so the
    // log shows both steps and their order.
    void destruct() override { m_log.push_back("destruct"); }
    int32_t getLogicType() override { return LOGIC_TYPE_BATTLE; }
    LogicAvatarModifier* getAvatarModifier() override { return nullptr; }

private:
    std::vector<std::string>& m_log;
};

} // namespace

TEST_F(ClientLogicTest, LifeCycleStatesAndLogicType)
{
    EXPECT_EQ(logic.getClientState(), kv::ClientLogic::STATE_HOME);
    EXPECT_EQ(logic.getLogicType(), kv::ClientLogic::LOGIC_TYPE_HOME);
    EXPECT_EQ(session.calls, (std::vector<std::string>{"resetTimers"}));
    logic.enterLoading();
    EXPECT_EQ(logic.getClientState(), kv::ClientLogic::STATE_LOADING);
    EXPECT_EQ(logic.getLogicType(), kv::ClientLogic::LOGIC_TYPE_LOADING);
    // Null keeps the home.
    LogicGameHome* held = clientHome();
    logic.enterHome(nullptr);
    EXPECT_EQ(clientHome(), held);
    // Even with a null home the call leaves the loading state.
    EXPECT_EQ(logic.getClientState(), kv::ClientLogic::STATE_HOME);

    logic.reset();
    EXPECT_EQ(clientHome(), nullptr);
    EXPECT_EQ(logic.getClientState(), kv::ClientLogic::STATE_NONE);
    // Actions without a home submit nothing.
    EXPECT_EQ(logic.shopOpened(), 1);
    // The return values without a home are not uniform, 1 for some actions and 0 for this one, so
    // the empty list of sent commands is the real proof.
    EXPECT_EQ(logic.boostChest(), 0);
    EXPECT_EQ(logic.buyResources(100, false), 1);
    EXPECT_TRUE(session.sent.empty());
    EXPECT_TRUE(logic.isTutorialComplete());
    EXPECT_EQ(logic.getSpellRequestCooldownSeconds(), 1000);
    EXPECT_EQ(logic.getDonationStatus(0, 0, 0).status, kv::ClientLogic::DONATE_NO_HOME);
}

TEST_F(ClientLogicTest, BattleIsPublishedUntilDestroyed)
{
    std::vector<std::string> log;
    auto* battle = new TracedBattle(log);
    logic.setBattle(battle);
    EXPECT_EQ(logic.getBattle(), battle);
    EXPECT_EQ(logic.getPublishedBattle(), battle);

    // A replaced battle is destroyed; releasing the home alone keeps the battle.
    std::vector<std::string> secondLog;
    auto* second = new TracedBattle(secondLog);
    logic.setBattle(second);
    EXPECT_EQ(log, (std::vector<std::string>{"destruct", "deleted"}));
    logic.releaseHomeAndBattle(false);
    EXPECT_EQ(clientHome(), nullptr);
    EXPECT_EQ(logic.getPublishedBattle(), second);
    // Must happen before the test body ends: secondLog is a local, while the logic belongs to the
    // fixture and lives longer, so a battle destroyed later would write into a dead vector.
    logic.releaseHomeAndBattle(true);
    EXPECT_EQ(secondLog, (std::vector<std::string>{"destruct", "deleted"}));
    EXPECT_EQ(logic.getBattle(), nullptr);
    EXPECT_EQ(logic.getPublishedBattle(), nullptr);
}

TEST_F(ClientLogicTest, OwnAllianceAndSeasonQueries)
{
    LogicLong clan(4, 9);
    EXPECT_FALSE(logic.isOwnAlliance(clan));
    // The avatar gets a clone and so does not depend on the local clan.
    avatar->setAllianceId(clan.clone());
    EXPECT_TRUE(logic.isOwnAlliance(clan));
    // Shares the first half of the id with the clan, so a comparison of that half alone would
    // wrongly match.
    EXPECT_FALSE(logic.isOwnAlliance(LogicLong(4, 8)));

    clientHome()->getClientHome()->setSeasonChest(12);
    clientHome()->getClientHome()->setSeasonBoost(50);
    EXPECT_EQ(logic.getSeasonChest(), 12);
    EXPECT_EQ(logic.getSeasonBoost(), 50);
    logic.requestVisitHome(1, 2);
    EXPECT_EQ(appFlow.calls, (std::vector<std::string>{"visit 1 2"}));
}

TEST_F(ClientLogicTest, TutorialIsCompleteOnceItsLastBattleIsTheNextStep)
{
    struct Case {
        int32_t current;
        int32_t next;
        bool complete;
    };
    // Step 40 done counts only as the chosen next step; the end is the current 50.
    const Case cases[] = {{32, 40, true}, {40, 0, false}, {50, 50, true}, {50, 0, true}, {31, 32, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.next);
        // The progress is set by decoding, so the values must be written in the order decode reads
        // them. The second stream starts reading at the first byte.
        ByteStream bytes(8);
        bytes.writeVInt(c.current);
        bytes.writeVInt(c.next);
        bytes.writeVInt(0);
        ByteStream in(bytes.getByteArray(), bytes.getLength());
        clientHome()->getTutorialProgress()->decode(in);
        EXPECT_EQ(logic.isTutorialComplete(), c.complete);
    }
}
