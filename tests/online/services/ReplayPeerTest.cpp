// Replay lists and fetch against the local server's recorded battles: the
// fetched bytes are the recording, and they play to its final checksum.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "battle/runner/HeadlessBattle.h"
#include "logic/battle/LogicGameBattle.h"
#include "online/services/ActivityLog.h"
#include "online/services/Alliance.h"
#include "online/social/ClanStream.h"
#include "online/services/ClientServiceHandlers.h"
#include "server/PeerReplays.h"
#include "server/PeerServices.h"
#include "protocol/session/SessionTestSupport.h"
#include "support/HeadlessDataFixture.h"

namespace {

// Logs a client in to the local server and lets it fetch battles that the server itself has
// recorded. Requests leave through ActivityLog, answers come back through clientHandlers, and
// pumpUntil drives the exchange until a condition on the client's state holds.
class ReplayPeerTest : public session_test::SessionFixture {
protected:
    // The game data is loaded once for the whole suite and released after its last test, not
    // around each test.
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }

    void SetUp() override
    {
        SessionFixture::SetUp();
        // The services are pointers to members of the fixture and must be in place before the
        // login below. Through serviceHandlers the replay answers find their way to ActivityLog.
        Zenthar::SessionServices services;
        services.keyStore = &keyStore;
        services.identity = &identity;
        services.clock = &clock;
        services.log = &log;
        services.turnSync = &turnSync;
        services.serviceHandlers = &clientHandlers;
        Zenthar::setServices(services);
        // ActivityLog keeps its lists and its playback between tests. Both are emptied before the
        // login, so that nothing left from an earlier test counts as an answer.
        th::ActivityLog::clearLists();
        th::ActivityLog::registerReplayListReceivers();
        th::ActivityLog::registerReplayPlayback();
        th::ActivityLog::resetReplayPlayback();
        initAndLogIn(initData());
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    }
    void TearDown() override
    {
        // The callbacks go first, then the state they fill, and the session is taken down last.
        th::ActivityLog::setReplayListCallbacks(nullptr, nullptr);
        th::ActivityLog::setReplayCallbacks(nullptr, nullptr);
        th::ActivityLog::resetReplayPlayback();
        th::ActivityLog::clearLists();
        SessionFixture::TearDown();
    }

    th::ClientServiceHandlers clientHandlers;
    // Short battles keep the test quick; the replay stops at the same tick.
    static constexpr int32_t kReplayPeerTicks = 1500;
    // Yields two one-on-one recordings and one team recording, which the list sizes in the tests
    // rest on.
    PeerReplays replays{peer, 11, 2, kReplayPeerTicks, kReplayPeerTicks};
};

TEST_F(ReplayPeerTest, ListsFillSortedAndAFetchedTvReplayPlaysToItsFinalChecksum)
{
    // Asking for the recordings here has the battles played before the first request, so that the
    // wait for an answer need not cover them.
    const std::vector<PeerReplay>& recorded = replays.replays();
    ASSERT_EQ(recorded.size(), 2u);

    th::ActivityLog::askForTvContent(0);
    th::ActivityLog::askForBattleReplayStream(0, 1);
    // Kind 0 is the player's own battle log and kind 1 the TV. They are asked for separately, so
    // the wait must cover both.
    ASSERT_TRUE(pumpUntil([] { return th::ActivityLog::isDone(0) && th::ActivityLog::isDone(1); }));
    for (int32_t kind : {0, 1}) {
        // With two recordings, kind 0 has 2 entries and kind 1 has 3.
        const std::vector<th::ActivityLog::BattleReplay>& list = th::ActivityLog::list(kind);
        // The TV ends with the team battle.
        ASSERT_EQ(list.size(), recorded.size() + (kind == 1 ? 1u : 0u)) << kind;
        // Newest first: the smallest age.
        EXPECT_EQ(list[0].replayLow, recorded[0].replayLow) << kind;
        EXPECT_EQ(list[1].replayLow, recorded[1].replayLow) << kind;
        EXPECT_EQ(list[0].playerCount, 2);
    }
    // The same TV again updates, never adds.
    th::ActivityLog::askForTvContent(0);
    ASSERT_TRUE(pumpUntil([] { return th::ActivityLog::isDone(1); }));
    EXPECT_EQ(th::ActivityLog::list(1).size(), recorded.size() + 1);

    // A copy and not a reference, so the entry stays valid whatever happens to the list while the
    // fetch is pumped. Index 1 is the second one-on-one battle, the same as recorded[1].
    const th::ActivityLog::BattleReplay tv = th::ActivityLog::list(1)[1];
    th::ActivityLog::requestBattleReplay(3, tv.replayHigh, tv.replayLow, tv.replayKey, tv.valueJ);
    // SetUp has reset the playback, so bytes appearing here mark the arrival of this replay.
    ASSERT_TRUE(pumpUntil([] { return !th::ActivityLog::fetchedReplay().empty(); }));
    const std::vector<uint8_t> fetched = th::ActivityLog::fetchedReplay();
    // Stops the test on a mismatch, since playing other bytes would say nothing about the
    // recording.
    ASSERT_EQ(fetched, recorded[1].recording);
    EXPECT_GT(fetched.size(), 17u + 33u); // drops were recorded, not just the header
    kv::HeadlessBattleOptions options;
    options.seed = recorded[1].seed;
    options.players = kv::HeadlessBattleOptions::RANDOM_ONLINE;
    // The options keep the address alone, so fetched has to live until the run is over.
    options.replay = &fetched;
    options.maxTicks = kReplayPeerTicks;
    const kv::HeadlessBattleResult played = kv::HeadlessBattle::run(options);
    // Checked from cause to effect: the recording could be read, the battle ran equally long, and
    // it ended in the same state.
    EXPECT_EQ(played.replayError, 0);
    EXPECT_EQ(played.ticks, recorded[1].ticks);
    EXPECT_EQ(played.finalChecksum, recorded[1].finalChecksum);
    EXPECT_EQ(th::ActivityLog::replayStartMode(), 0);
}

// The TV's one-on-one battles are of named ladder players; the player's own
// battle log (the sample battles a new account starts with) names them too.
TEST_F(ReplayPeerTest, TheTvNamesItsOneOnOnePlayers)
{
    th::ActivityLog::askForTvContent(0);
    th::ActivityLog::askForBattleReplayStream(0, 1);
    ASSERT_TRUE(pumpUntil([] { return th::ActivityLog::isDone(0) && th::ActivityLog::isDone(1); }));
    const std::vector<th::ActivityLog::BattleReplay>& tv = th::ActivityLog::list(1);
    // Guards the indexing below. The TV lists the one-on-one battles in the order of replays(), so
    // index i means the same battle on both sides, and the team battle at the end is left out.
    ASSERT_EQ(tv.size(), replays.replays().size() + 1);
    for (size_t i = 0; i < replays.replays().size(); ++i) {
        for (int32_t side = 0; side < 2; ++side) {
            EXPECT_FALSE(tv[i].players[side].name.empty()) << i;
            EXPECT_FALSE(tv[i].players[side].clanName.empty()) << i;
            // The client calls stars what the server's recording calls crowns.
            EXPECT_EQ(tv[i].players[side].stars, replays.replays()[i].crowns[side]) << i;
        }
    }
    for (const th::ActivityLog::BattleReplay& own : th::ActivityLog::list(0))
        EXPECT_FALSE(own.players[0].name.empty() || own.players[1].name.empty());
}

// As the client reads a TV battle's log: the winner takes trophies from the
// loser by the shared exchange rule; nothing changes hands in a draw.
TEST(PeerReplaysTvLog, TheWinnerTakesTheTrophiesTheExchangeRuleGives)
{
    // Gives the results 3:1 for winner 0, 1:2 for winner 1 and 1:1 for -1, the draw.
    for (int32_t winner : {0, 1, -1}) {
        SCOPED_TRACE(winner);
        PeerReplay recorded;
        recorded.winner = winner;
        recorded.crowns[0] = winner == 0 ? 3 : 1;
        recorded.crowns[1] = winner == 1 ? 2 : 1;
        th::ActivityLog::BattleReplay entry;
        // The text written by the server goes straight into the client's reader, so the two must
        // agree on its format. The temporary string lives until the call returns, which keeps
        // c_str() valid.
        ASSERT_TRUE(th::ActivityLog::readBattleLog(entry, PeerReplays::tvBattleLog(recorded, 1).c_str()));
        const auto& a = entry.players[0];
        const auto& b = entry.players[1];
        EXPECT_EQ(a.stars, recorded.crowns[0]);
        EXPECT_EQ(b.stars, recorded.crowns[1]);
        // With equal trophies, a mix-up of winner and loser in the exchange below could go
        // unnoticed.
        EXPECT_NE(a.scoreBefore, b.scoreBefore) << "uneven players";
        if (winner < 0) {
            EXPECT_EQ(a.scoreP, 0);
            EXPECT_EQ(b.scoreP, 0);
            continue;
        }
        const auto& won = winner == 0 ? a : b;
        const auto& lost = winner == 0 ? b : a;
        // The winner's values come first. The result packs both changes into one number, the
        // winner's in bits 24 to 31 and the loser's in bits 16 to 23, each raised by 100 to stay
        // positive. A top byte of 130 means +30, and a next byte of 70 means -30.
        const int32_t exchange =
            LogicGameBattle::computeScoreExchange(won.scoreT, won.scoreBefore, lost.scoreT, lost.scoreBefore, 0);
        // Has to be ruled out before unpacking: each byte of -1 is 0xFF, which would read as a
        // change of 155.
        ASSERT_NE(exchange, -1);
        EXPECT_EQ(won.scoreP, ((exchange >> 24) & 0xFF) - 100);
        EXPECT_EQ(lost.scoreP, ((exchange >> 16) & 0xFF) - 100);
        EXPECT_GT(won.scoreP, 0);
        EXPECT_LT(lost.scoreP, 0);
    }
}

// The TV's last entry is the team battle: four named players at the levels
// it was played at, the client's content version (watchable), and its
// fetched recording replays with four players to the battle's checksum.
TEST_F(ReplayPeerTest, TheTvEndsWithATeamBattleThatPlaysWithFourPlayers)
{
    ASSERT_EQ(replays.teamReplays().size(), 1u);
    const PeerReplay& team = replays.teamReplays().front();
    EXPECT_EQ(team.playerCount, 4);
    th::ActivityLog::askForTvContent(0);
    ASSERT_TRUE(pumpUntil([] { return th::ActivityLog::isDone(1); }));
    const std::vector<th::ActivityLog::BattleReplay>& list = th::ActivityLog::list(1);
    ASSERT_EQ(list.size(), replays.replays().size() + 1);
    // A reference into the list; its last use is in building the request, before the pumping that
    // follows.
    const th::ActivityLog::BattleReplay& last = list.back();
    EXPECT_EQ(last.playerCount, 4);
    EXPECT_EQ(last.replayLow, team.replayLow);
    EXPECT_EQ(last.value3, list.front().value3);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(last.players[i].name.empty()) << i;
        EXPECT_EQ(last.players[i].expLevel, team.levels[i]) << i;
    }
    // Covers all entries but the last, so 0 and 1 of three. Adding to i instead of subtracting
    // from size() avoids wrapping below zero on an empty list.
    for (size_t i = 0; i + 1 < list.size(); ++i)
        EXPECT_EQ(list[i].playerCount, 2) << i;

    th::ActivityLog::requestBattleReplay(3, last.replayHigh, last.replayLow, last.replayKey, last.valueJ);
    ASSERT_TRUE(pumpUntil([] { return !th::ActivityLog::fetchedReplay().empty(); }));
    const std::vector<uint8_t> fetched = th::ActivityLog::fetchedReplay();
    ASSERT_EQ(fetched, team.recording);
    kv::HeadlessBattleOptions options;
    // Unlike the one-on-one replay above, this run states the player count and leaves seed and
    // players at their defaults.
    options.playerCount = 4;
    options.replay = &fetched;
    options.maxTicks = kReplayPeerTicks;
    const kv::HeadlessBattleResult played = kv::HeadlessBattle::run(options);
    EXPECT_EQ(played.replayError, 0);
    EXPECT_EQ(played.ticks, team.ticks);
    EXPECT_EQ(played.finalChecksum, team.finalChecksum);
}

// The sample clan's stream shares a one-on-one and, oldest, a team battle of
// these recordings, each as a replay item of its player count.
TEST_F(ReplayPeerTest, TheSampleClanStreamSharesAOneOnOneAndATeamBattle)
{
    PeerServices world(peer, 7);
    // Set before the clan is asked for, so that the stream can refer to these recordings.
    world.setReplays(&replays);
    kv::clearClanData();
    // Passes the clan stream on to the kv side, where findSocialMessage looks the entries up by
    // id.
    th::Alliance::setCallbacks(kv::onClanStreamData,
                               [](int32_t code, int32_t a, int32_t b) { kv::onClanStreamDirect(code, a, b); });
    th::Alliance::askForAllianceData(0, PeerServices::SAMPLE_CLAN_ID);
    // The wait watches the team entry alone. The one-on-one entry must have come by then too,
    // which the loop below asserts.
    ASSERT_TRUE(pumpUntil([] { return kv::findSocialMessage(PeerServices::SAMPLE_TEAM_REPLAY_ENTRY_ID) != nullptr; }));
    struct Shared {
        int32_t entry;
        int32_t players;
        const PeerReplay* replay;
    };
    // The clan shares the shortest one-on-one battle. If two are equally short, min_element takes
    // the first.
    const PeerReplay& shortest = *std::min_element(
        replays.replays().begin(), replays.replays().end(),
        [](const PeerReplay& a, const PeerReplay& b) { return a.ticks < b.ticks; });
    for (const Shared& shared : {Shared{PeerServices::SAMPLE_REPLAY_ENTRY_ID, 2, &shortest},
                                 Shared{PeerServices::SAMPLE_TEAM_REPLAY_ENTRY_ID, 4, &replays.teamReplays().front()}}) {
        const kv::SocialMessage* message = kv::findSocialMessage(shared.entry);
        ASSERT_NE(message, nullptr) << shared.entry;
        // The cast below is valid for this kind alone, so a mismatch must end the test here.
        ASSERT_EQ(message->kind, kv::SocialMessage::KIND_REPLAY) << shared.entry;
        const auto& replay = static_cast<const kv::SocialMessageReplay&>(*message);
        EXPECT_EQ(replay.battle.playerCount, shared.players) << shared.entry;
        EXPECT_EQ(replay.battle.players[0].clanName, PeerServices::SAMPLE_CLAN_NAME) << shared.entry;
        EXPECT_EQ(replay.replayLow, shared.replay->replayLow) << shared.entry;
    }
    th::Alliance::clearCallbacks();
    kv::clearClanData();
}

TEST_F(ReplayPeerTest, AnUnknownReplayFailsTheFetch)
{
    ASSERT_FALSE(replays.replays().empty()); // played before the first request waits on it
    struct UnknownCase {
        int32_t high, low, key;
    };
    // An unknown low half, a foreign high half and a wrong key: the first replay's low id is not
    // enough without the other two.
    for (const UnknownCase& c : {UnknownCase{0, 1, 0}, UnknownCase{1, PeerReplays::FIRST_REPLAY_ID, 100},
                                 UnknownCase{0, PeerReplays::FIRST_REPLAY_ID, 999}}) {
        // Clears the failure of the previous case, which would otherwise end the wait at once.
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
    // The server still knows the replay and its key, so the request is accepted and the failure
    // comes from reading the bytes.
    replays.setDamaged(true);
    th::ActivityLog::resetReplayPlayback();
    th::ActivityLog::requestBattleReplay(0, 0, recorded[0].replayLow, recorded[0].replayKey, -1);
    ASSERT_TRUE(pumpUntil(
        [] { return th::ActivityLog::replayStartMode() == th::ActivityLog::START_MODE_REPLAY_FAILED; }));
    EXPECT_TRUE(th::ActivityLog::fetchedReplay().empty());
    // Undamaged again, the same replay arrives whole.
    replays.setDamaged(false);
    // The start mode still says failed and must be cleared before the same request is repeated.
    th::ActivityLog::resetReplayPlayback();
    th::ActivityLog::requestBattleReplay(0, 0, recorded[0].replayLow, recorded[0].replayKey, -1);
    ASSERT_TRUE(pumpUntil([] { return !th::ActivityLog::fetchedReplay().empty(); }));
    EXPECT_EQ(th::ActivityLog::fetchedReplay(), recorded[0].recording);
}

TEST_F(ReplayPeerTest, TheServerSellsTheContentPacksGemPacksWithTheirGems)
{
    PeerServices services(peer, 3);
    // The returned count and the size of the map agree, so the six products have six different
    // names.
    EXPECT_EQ(services.loadProducts(), 6);
    const std::map<std::string, int32_t> products = services.knownProducts();
    EXPECT_EQ(products.size(), 6u);
    EXPECT_EQ(products.at("gems_1"), 80);
    EXPECT_EQ(products.at("gems_6"), 14000);
    // Packs that are not plain gem packs stay out of the list.
    EXPECT_EQ(products.count("starter_pack"), 0u);
}

} // namespace
