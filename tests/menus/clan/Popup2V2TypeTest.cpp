// The 2v2 type popup: the friends online count, the clan-mate button
// following clan membership, and the two choices (each once; the clan-mate
// battle only after its challenge was posted).
#include "menus/MenuLogicFixture.h"

#include <string>

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/commands/LogicCommand.h"
#include "menus/clan/StateMenuPopup2V2Type.h"
#include "online/services/ClientServices.h"
#include "online/social/SocialData.h"
#include "protocol/session/Session.h"
#include "screens/main/MainNodes.h"

namespace {

using kv::StateMenuPopup2V2Type;

// Drives the popup through the shared menu fixture with two inputs under test control: a command
// sender that counts commands and answers from refuse, and the social data that setOnline refills.
// A test sets clan membership or the online count, opens the popup, presses nodes by name and
// reads the outcome from the recorded service calls, the toasts and the state stack. The sender
// captures the fixture itself, so TearDown takes it out again before the fixture goes away.
class Popup2V2Type : public menutest::MenuLogicTest<StateMenuPopup2V2Type> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        kv::SocialData::clear();
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        th::setCommandSender([this](LogicCommand&, const char*) {
            ++challenges;
            // The counter has already risen here, so a refused command still counts as one
            // attempt.
            return refuse ? 3 : 0;
        });
    }
    void TearDown() override
    {
        th::setCommandSender(nullptr);
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        kv::SocialData::clear();
        MenuLogicTest::TearDown();
    }
    void joinClan(bool in)
    {
        LogicClientAvatar* own = clientHome()->getAvatar();
        // A null id stands for having no clan; name, badge and role are reset with it so the
        // avatar stays consistent.
        own->setAllianceId(in ? new LogicLong(0, 999) : nullptr);
        own->setAllianceName(String(in ? "Keepers" : ""));
        own->setAllianceBadge(in ? 3 : -1);
        own->setAllianceRole(in ? 1 : 0);
    }
    void setOnline(int32_t count)
    {
        kv::SocialData::clear();
        kv::SocialData::beginSource(1, count);
        for (int32_t i = 0; i < count; ++i) {
            kv::SocialPlayer friendPlayer;
            // Ids count up from 100, which makes every friend a distinct player.
            friendPlayer.playerId = 100 + i;
            friendPlayer.status = 1;
            kv::SocialData::addPlayer(friendPlayer);
        }
        kv::SocialData::beginSource(-1, 0);
    }
    int count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& call : services.calls) {
            n += call == line ? 1 : 0;
        }
        return n;
    }

    bool refuse = false;
    int challenges = 0;
};

TEST_F(Popup2V2Type, FriendsOnlineLeaveOutThePlayer)
{
    const struct {
        int32_t online;
        // The player is one of those online, so 3 shows "2" and 1 shows "0"; with 0 online the
        // result stays at "0" and does not drop to -1.
        const char* shown;
    } cases[] = {{0, "0"}, {1, "0"}, {3, "2"}};
    for (const auto& c : cases) {
        setOnline(c.online);
        open();
        const std::string text = kv::mainnodes::textOf(node("FRIENDS_ONLINE"));
        // Compares just the part before the first space; if there is no space, find gives npos and
        // the whole text is compared.
        EXPECT_EQ(text.substr(0, text.find(' ')), c.shown) << c.online << ": " << text;
        EXPECT_EQ(shown("CLAN_INFO"), LogicStaticData::getClanChestBonusWithClanMate() > 0);
        EXPECT_FALSE(shown("B_W_FRIEND"));
        EXPECT_FALSE(shown("B_CANCEL"));
        f::StateMachine::pop();
    }
}

TEST_F(Popup2V2Type, TheClanMateButtonFollowsClanMembership)
{
    joinClan(false);
    open();
    frames(1);
    EXPECT_FALSE(state->clanMateArmed());
    EXPECT_EQ(node("B_W_CLAN_M")->getListener(), nullptr);
    joinClan(true);
    // Membership changed while the popup was open, so the button has to follow it in a frame
    // update and not just on opening.
    frames(1);
    EXPECT_TRUE(state->clanMateArmed());
    EXPECT_NE(node("B_W_CLAN_M")->getListener(), nullptr);
}

TEST_F(Popup2V2Type, EachChoiceClosesOnceAndAsksForItsBattle)
{
    joinClan(true);
    open();
    press("B_QUICK");
    EXPECT_EQ(f::StateMachine::topStateId(), 0);
    // The popup has already left the stack, yet its nodes can still be pressed; neither choice may
    // now add a battle or a challenge.
    press("B_QUICK");
    press("B_W_CLAN_M");
    EXPECT_EQ(count("battle 1"), 1);
    EXPECT_EQ(count("battle 2"), 0);
    EXPECT_EQ(challenges, 0);

    // A new opening must accept a choice again, although the previous one was used up.
    open();
    press("B_W_CLAN_M");
    press("B_W_CLAN_M");
    EXPECT_EQ(challenges, 1);
    EXPECT_EQ(count("battle 2"), 1);
}

TEST_F(Popup2V2Type, AClanMateBattleNeedsThePostedChallenge)
{
    joinClan(true);
    refuse = true;
    open();
    press("B_W_CLAN_M");
    // The sender was reached once and refused: the popup still closes, with one toast and no
    // battle.
    EXPECT_EQ(challenges, 1);
    EXPECT_EQ(count("battle 2"), 0);
    ASSERT_EQ(services.toasts.size(), 1u);
    EXPECT_EQ(f::StateMachine::topStateId(), 0);
}

}  // namespace
