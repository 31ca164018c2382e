// Replay lists and fetch against the local server's recorded battles: the
// fetched bytes are the recording, and they play to its final checksum.
#include <map>
#include <string>
#include <vector>

#include "battle/runner/HeadlessBattle.h"
#include "online/services/ActivityLog.h"
#include "online/services/ClientServiceHandlers.h"
#include "protocol/localserver/PeerReplays.h"
#include "protocol/localserver/PeerServices.h"
#include "protocol/session/SessionTestSupport.h"
#include "support/HeadlessDataFixture.h"

namespace {

class ReplayPeerTest : public session_test::SessionFixture {
protected:
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }

    void SetUp() override
    {
        SessionFixture::SetUp();
        Zenthar::SessionServices services;
        services.keyStore = &keyStore;
        services.identity = &identity;
        services.clock = &clock;
        services.log = &log;
        services.turnSync = &turnSync;
        services.serviceHandlers = &clientHandlers;
        Zenthar::setServices(services);
        th::ActivityLog::clearLists();
        th::ActivityLog::registerReplayListReceivers();
        th::ActivityLog::registerReplayPlayback();
        th::ActivityLog::resetReplayPlayback();
        initAndLogIn(initData());
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    }
    void TearDown() override
    {
        th::ActivityLog::setReplayListCallbacks(nullptr, nullptr);
        th::ActivityLog::setReplayCallbacks(nullptr, nullptr);
        th::ActivityLog::resetReplayPlayback();
        th::ActivityLog::clearLists();
        SessionFixture::TearDown();
    }

    th::ClientServiceHandlers clientHandlers;
    // Short battles keep the test quick; the replay stops at the same tick.
    static constexpr int32_t kReplayPeerTicks = 1500;
    PeerReplays replays{peer, 11, 2, kReplayPeerTicks};
};

TEST_F(ReplayPeerTest, ListsFillSortedAndAFetchedTvReplayPlaysToItsFinalChecksum)
{
    const std::vector<PeerReplay>& recorded = replays.replays();
    ASSERT_EQ(recorded.size(), 2u);

    th::ActivityLog::askForTvContent(0);
    th::ActivityLog::askForBattleReplayStream(0, 1);
    ASSERT_TRUE(pumpUntil([] { return th::ActivityLog::isDone(0) && th::ActivityLog::isDone(1); }));
    for (int32_t kind : {0, 1}) {
        const std::vector<th::ActivityLog::BattleReplay>& list = th::ActivityLog::list(kind);
        ASSERT_EQ(list.size(), recorded.size()) << kind;
        // Newest first: the smallest age.
        EXPECT_EQ(list[0].replayLow, recorded[0].replayLow) << kind;
        EXPECT_EQ(list[1].replayLow, recorded[1].replayLow) << kind;
        EXPECT_EQ(list[0].playerCount, 2);
    }
    // The same TV again updates, never adds.
    th::ActivityLog::askForTvContent(0);
    ASSERT_TRUE(pumpUntil([] { return th::ActivityLog::isDone(1); }));
    EXPECT_EQ(th::ActivityLog::list(1).size(), recorded.size());

    const th::ActivityLog::BattleReplay tv = th::ActivityLog::list(1)[1];
    th::ActivityLog::requestBattleReplay(3, tv.replayHigh, tv.replayLow, tv.replayKey, tv.valueJ);
    ASSERT_TRUE(pumpUntil([] { return !th::ActivityLog::fetchedReplay().empty(); }));
    const std::vector<uint8_t> fetched = th::ActivityLog::fetchedReplay();
    ASSERT_EQ(fetched, recorded[1].recording);
    EXPECT_GT(fetched.size(), 17u + 33u); // drops were recorded, not just the header
    kv::HeadlessBattleOptions options;
    options.seed = recorded[1].seed;
    options.players = kv::HeadlessBattleOptions::RANDOM_ONLINE;
    options.replay = &fetched;
    options.maxTicks = kReplayPeerTicks;
    const kv::HeadlessBattleResult played = kv::HeadlessBattle::run(options);
    EXPECT_EQ(played.replayError, 0);
    EXPECT_EQ(played.ticks, recorded[1].ticks);
    EXPECT_EQ(played.finalChecksum, recorded[1].finalChecksum);
    EXPECT_EQ(th::ActivityLog::replayStartMode(), 0);
}

TEST_F(ReplayPeerTest, AnUnknownReplayFailsTheFetch)
{
    ASSERT_FALSE(replays.replays().empty()); // played before the first request waits on it
    struct UnknownCase {
        int32_t high, low, key;
    };
    for (const UnknownCase& c : {UnknownCase{0, 1, 0}, UnknownCase{1, PeerReplays::FIRST_REPLAY_ID, 100},
                                 UnknownCase{0, PeerReplays::FIRST_REPLAY_ID, 999}}) {
        th::ActivityLog::resetReplayPlayback();
        th::ActivityLog::requestBattleReplay(0, c.high, c.low, c.key, -1);
        ASSERT_TRUE(pumpUntil([] {
            return th::ActivityLog::replayStartMode() == th::ActivityLog::START_MODE_REPLAY_FAILED;
        })) << c.low << " " << c.key;
        EXPECT_TRUE(th::ActivityLog::fetchedReplay().empty());
    }
}

// A known replay sent damaged: the client cannot read it and the fetch fails
// like an unknown one (the playback goes home), nothing kept.
TEST_F(ReplayPeerTest, ADamagedStoredReplayFailsTheFetch)
{
    const std::vector<PeerReplay>& recorded = replays.replays();
    ASSERT_FALSE(recorded.empty());
    replays.setDamaged(true);
    th::ActivityLog::resetReplayPlayback();
    th::ActivityLog::requestBattleReplay(0, 0, recorded[0].replayLow, recorded[0].replayKey, -1);
    ASSERT_TRUE(pumpUntil(
        [] { return th::ActivityLog::replayStartMode() == th::ActivityLog::START_MODE_REPLAY_FAILED; }));
    EXPECT_TRUE(th::ActivityLog::fetchedReplay().empty());
    // Undamaged again, the same replay arrives whole.
    replays.setDamaged(false);
    th::ActivityLog::resetReplayPlayback();
    th::ActivityLog::requestBattleReplay(0, 0, recorded[0].replayLow, recorded[0].replayKey, -1);
    ASSERT_TRUE(pumpUntil([] { return !th::ActivityLog::fetchedReplay().empty(); }));
    EXPECT_EQ(th::ActivityLog::fetchedReplay(), recorded[0].recording);
}

TEST_F(ReplayPeerTest, TheServerSellsTheContentPacksGemPacksWithTheirGems)
{
    PeerServices services(peer, 3);
    EXPECT_EQ(services.loadProducts(), 6);
    const std::map<std::string, int32_t> products = services.knownProducts();
    EXPECT_EQ(products.size(), 6u);
    EXPECT_EQ(products.at("gems_1"), 80);
    EXPECT_EQ(products.at("gems_6"), 14000);
    EXPECT_EQ(products.count("starter_pack"), 0u);
}

} // namespace
