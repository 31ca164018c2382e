#include "support/HeadlessDataFixture.h"

#include "battle/match/GameEvent.h"
#include "battle/match/ReplayReader.h"
#include "battle/runner/HeadlessBattle.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/models/ResourceGraphics.h"
#include "foundation/resources/Resources.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/util/VisualRandom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using HeadlessBattleTest = HeadlessDataTest;

// A whole seeded online battle of the sample data, played once: its digest
// is pinned (changes on purpose only: units and combat, the world's lifting
// of the towers, saying why), and replaying its recording agrees with it at
// every tick. One test, so the long battle is played once.
TEST_F(HeadlessBattleTest, SeededBattleIsPinnedAndItsReplayAgreesAtEveryTick)
{
    kv::HeadlessBattleOptions options;
    options.players = kv::HeadlessBattleOptions::RANDOM_ONLINE;
    options.seed = 1;
    std::vector<uint32_t> played;
    const kv::HeadlessBattleResult a = kv::HeadlessBattle::run(options, &played);
    ASSERT_EQ(a.prepareResult, 0);
    // Side 0 takes a tower and leads when regular time runs out.
    EXPECT_EQ(a.winner, 0);
    EXPECT_EQ(a.crowns[0], 1);
    EXPECT_EQ(a.crowns[1], 0);
    EXPECT_FALSE(a.overtime);
    EXPECT_EQ(a.ticks, 10801);
    EXPECT_EQ(a.finalChecksum, 193434643u);
    EXPECT_EQ(a.checksumDigest, 13382164338162079505ull);

    EXPECT_GT(a.plays, 10);
    // Header, one record per confirmed drop (the last plays may come too late), the end mark.
    ASSERT_GT(a.recording.size(), 17u);
    EXPECT_EQ((a.recording.size() - 17u) % 33u, 0u);
    EXPECT_GE((a.recording.size() - 17u) / 33u + 2u, static_cast<size_t>(a.plays));
    EXPECT_EQ(a.recording.back(), 255);
    kv::HeadlessBattleOptions replay = options;
    replay.replay = &a.recording;
    std::vector<uint32_t> replayed;
    const kv::HeadlessBattleResult b = kv::HeadlessBattle::run(replay, &replayed);
    EXPECT_EQ(b.replayError, 0);
    ASSERT_EQ(played.size(), replayed.size());
    for (size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(played[i], replayed[i]) << "update " << i;
    }
    EXPECT_EQ(a.ticks, b.ticks);
    EXPECT_EQ(b.checksumDigest, a.checksumDigest);
}

// A battle asked to stop ends where it stands, its ticks the same as a
// battle cut there by its tick limit.
TEST_F(HeadlessBattleTest, AStopRequestEndsTheBattleWhereItStands)
{
    kv::HeadlessBattleOptions options;
    options.players = kv::HeadlessBattleOptions::RANDOM_ONLINE;
    options.seed = 1;
    int32_t asked = 0;
    options.stopRequested = [&asked] { return ++asked > 300; };
    const kv::HeadlessBattleResult stopped = kv::HeadlessBattle::run(options);
    options.stopRequested = nullptr;
    options.maxTicks = stopped.ticks;
    const kv::HeadlessBattleResult cut = kv::HeadlessBattle::run(options);
    EXPECT_GE(stopped.ticks, 300);
    EXPECT_LT(stopped.ticks, 400);
    EXPECT_EQ(stopped.finalChecksum, cut.finalChecksum);
    EXPECT_EQ(stopped.checksumDigest, cut.checksumDigest);
}

// Two against two: every one of the four players drops units, the recording
// holds each drop with its player, and its replay agrees at every tick. The
// recording's header holds no player count: replayed as a one-on-one
// battle, the partners' drops are refused before anything is played.
TEST_F(HeadlessBattleTest, ATeamBattlesRecordingHoldsAllFourPlayersAndReplaysTheSame)
{
    kv::HeadlessBattleOptions options;
    options.players = kv::HeadlessBattleOptions::RANDOM_ONLINE;
    options.playerCount = 4;
    options.seed = 3;
    options.maxTicks = 1500;
    std::vector<uint32_t> played;
    const kv::HeadlessBattleResult a = kv::HeadlessBattle::run(options, &played);
    ASSERT_EQ(a.prepareResult, 0) << a.prepareError;
    ASSERT_GT(a.recording.size(), 17u);
    ASSERT_EQ((a.recording.size() - 17u) % 33u, 0u);
    int drops[4] = {0, 0, 0, 0};
    for (size_t at = 16; at + 33 <= a.recording.size(); at += 33) {
        ASSERT_EQ(static_cast<int>(a.recording[at]), static_cast<int>(kv::GameEvent::ADD_UNIT));
        const uint8_t* player = a.recording.data() + at + 5;
        const int32_t index = static_cast<int32_t>(player[0] | (player[1] << 8) | (player[2] << 16) |
                                                   (static_cast<uint32_t>(player[3]) << 24));
        ASSERT_TRUE(index >= 0 && index < 4) << index;
        ++drops[index];
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(drops[i], 0) << "player " << i;

    kv::HeadlessBattleOptions replay = options;
    replay.replay = &a.recording;
    std::vector<uint32_t> replayed;
    const kv::HeadlessBattleResult b = kv::HeadlessBattle::run(replay, &replayed);
    EXPECT_EQ(b.replayError, 0);
    ASSERT_EQ(played.size(), replayed.size());
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], replayed[i]) << "update " << i;
    EXPECT_EQ(b.finalChecksum, a.finalChecksum);

    replay.playerCount = 2;
    const kv::HeadlessBattleResult c = kv::HeadlessBattle::run(replay);
    EXPECT_EQ(c.replayError, kv::ReplayReader::BAD_PLAYER);
    EXPECT_EQ(c.ticks, 0);
}

// The built-in opponents choose from where units stand, never from where
// they are drawn: the drawn pose reads the per-thread visual table, so a
// battle's result would hang on what that thread drew before it. Seed 539
// chose another card late in the battle when it did.
TEST_F(HeadlessBattleTest, TheDefaultAiIsDeafToTheVisualTable)
{
    kv::HeadlessBattleOptions options;
    options.players = kv::HeadlessBattleOptions::DEFAULT_AI;
    options.seed = 539;
    kv::HeadlessBattleResult results[2];
    for (int run = 0; run < 2; ++run) {
        // The visual table as battle 539 of a series from seed 500 found it.
        kv::VisualRandom::fill(1);
        kv::VisualRandom::cursor() = static_cast<uint32_t>(run * 1589);
        results[run] = kv::HeadlessBattle::run(options);
        ASSERT_EQ(results[run].prepareResult, 0);
    }
    EXPECT_EQ(results[0].ticks, results[1].ticks);
    EXPECT_EQ(results[0].checksumDigest, results[1].checksumDigest);
}

TEST_F(HeadlessBattleTest, BadRecordingsStopWithTheirError)
{
    kv::HeadlessBattleOptions options;
    options.players = kv::HeadlessBattleOptions::RANDOM_ONLINE;
    options.maxTicks = 900;
    const kv::HeadlessBattleResult played = kv::HeadlessBattle::run(options);
    ASSERT_GE(played.recording.size(), 16u + 33u);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int error;
    };
    std::vector<uint8_t> header(played.recording.begin(), played.recording.begin() + 16);
    std::vector<uint8_t> badLevel = header;
    badLevel[4] = 26;
    std::vector<uint8_t> type3 = header;
    type3.insert(type3.end(), {3, 0, 0, 0, 0});
    std::vector<uint8_t> cut(played.recording.begin(), played.recording.begin() + 16 + 20);
    std::vector<uint8_t> badUnit(played.recording.begin(), played.recording.begin() + 16 + 33);
    badUnit[16 + 5 + 4] = 100;
    // The first drop record whole, then the end mark, with one word changed.
    const auto firstDrop = [&](int byte, int32_t word) {
        std::vector<uint8_t> bytes(played.recording.begin(), played.recording.begin() + 16 + 33);
        for (int k = 0; k < 4; ++k) {
            bytes[static_cast<size_t>(16 + byte + k)] = static_cast<uint8_t>(static_cast<uint32_t>(word) >> (8 * k));
        }
        bytes.push_back(255);
        return bytes;
    };
    std::vector<uint8_t> closedHeader = header;
    closedHeader.push_back(255);
    std::vector<uint8_t> atBoundary(played.recording.begin(), played.recording.begin() + 16 + 33);
    std::vector<uint8_t> trailing = closedHeader;
    trailing.push_back(0);
    // Two copies of the first drop, the second 40 ticks earlier.
    std::vector<uint8_t> backwards(played.recording.begin(), played.recording.begin() + 16 + 33);
    backwards.insert(backwards.end(), played.recording.begin() + 16, played.recording.begin() + 16 + 33);
    const int32_t firstTick = static_cast<int32_t>(played.recording[17] | (played.recording[18] << 8) |
                                                   (played.recording[19] << 16) | (played.recording[20] << 24));
    for (int k = 0; k < 4; ++k) {
        backwards[static_cast<size_t>(16 + 33 + 1 + k)] = static_cast<uint8_t>(static_cast<uint32_t>(firstTick - 40) >> (8 * k));
    }
    backwards.push_back(255);
    // A unit no deck of the battle holds (the decks are 0..7 and 8..15).
    const Case cases[] = {
        {"header and end mark", closedHeader, 0},
        {"only a header", header, kv::ReplayReader::NO_END_MARK},
        {"short header", {1, 2, 3}, 1},
        {"player level 26", badLevel, 1},
        {"record type 3", type3, 2},
        {"cut record", cut, 3},
        {"unit type 100", badUnit, 2},
        {"cut at a record boundary", atBoundary, kv::ReplayReader::NO_END_MARK},
        {"bytes after the end mark", trailing, kv::ReplayReader::TRAILING},
        {"negative tick", firstDrop(1, -5), kv::ReplayReader::BAD_TICK},
        {"tick before the record ahead", backwards, kv::ReplayReader::BAD_TICK},
        {"player 2 of 2", firstDrop(5, 2), kv::ReplayReader::BAD_PLAYER},
        {"player -1", firstDrop(5, -1), kv::ReplayReader::BAD_PLAYER},
        {"unit outside its player's deck", firstDrop(9, 40), kv::ReplayReader::BAD_UNIT},
        {"the first drop whole", firstDrop(1, firstTick), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::HeadlessBattleOptions replay;
        replay.replay = &c.bytes;
        replay.maxTicks = 400;
        const kv::HeadlessBattleResult r = kv::HeadlessBattle::run(replay);
        EXPECT_EQ(r.replayError, c.error) << kv::ReplayReader::describe(r.replayError);
        // A refused recording is not played.
        EXPECT_EQ(r.ticks == 0, c.error != 0);
    }
    // A battle cut off at its tick limit still hands out a closed recording.
    EXPECT_EQ(played.recording.back(), 255);
}

} // namespace

namespace {

// The default AI against itself: the opening of two seeded battles, one
// digest over every tick's checksum. Changes on purpose only, saying why.
TEST_F(HeadlessBattleTest, DefaultAiSeriesDigestIsPinned)
{
    kv::HeadlessBattleOptions options;
    options.seed = 1;
    options.maxTicks = 2400;
    const kv::HeadlessBattle::Series series = kv::HeadlessBattle::runSeries(options, 2);
    EXPECT_EQ(series.battles, 2);
    EXPECT_EQ(series.failed, 0);
    EXPECT_EQ(series.ticks, 2 * 2400);
    EXPECT_EQ(series.plays, 17);
    EXPECT_EQ(series.digest, 10454225307979773185ull);
}

TEST_F(HeadlessBattleTest, DefaultAiBattlesOnTheSampleLevelWinCrowns)
{
    // Units that cross the other side's goal line below its goal top damage
    // its towers; the sample castles stand clear behind the lines, so the
    // default AI's battles are decided by crowns. The first seed that takes
    // a tower before the end of regular time is enough.
    bool decided = false;
    for (const uint32_t seed : {11u, 5u, 3u}) {
        kv::HeadlessBattleOptions options;
        options.seed = seed;
        options.maxTicks = 7200;
        const kv::HeadlessBattleResult r = kv::HeadlessBattle::run(options);
        ASSERT_EQ(r.prepareResult, 0);
        if (r.crowns[0] + r.crowns[1] > 0) {
            decided = true;
            break;
        }
    }
    EXPECT_TRUE(decided);
}

TEST_F(HeadlessBattleTest, SeriesCountsWinsInRegularTimeByCrownsAndOvertimes)
{
    // Every battle played to its end is either won in regular time (by the
    // winner's crowns) or went into overtime; one of seeds 1 to 3 is won in
    // regular time on the sample content.
    kv::HeadlessBattleOptions options;
    options.seed = 1;
    const kv::HeadlessBattle::Series series = kv::HeadlessBattle::runSeries(options, 3, 3);
    int32_t regular = 0;
    for (const int32_t won : series.regularWins) {
        regular += won;
    }
    EXPECT_EQ(series.regularWins[0], 0);
    EXPECT_EQ(regular + series.overtimes, series.battles);
    EXPECT_GE(regular, 1);
    int32_t checked = 0;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        options.seed = seed;
        const kv::HeadlessBattleResult r = kv::HeadlessBattle::run(options);
        checked += r.overtime ? 0 : 1;
        EXPECT_EQ(r.overtime, r.ticks > 180 * 60 + 1) << seed;
    }
    EXPECT_EQ(checked, regular);
}

TEST_F(HeadlessBattleTest, SeriesOnThreadsGivesTheSameDigest)
{
    // Battles finish out of order on several threads; the digest still takes
    // them in seed order.
    kv::HeadlessBattleOptions options;
    options.seed = 7;
    options.maxTicks = 1200;
    const kv::HeadlessBattle::Series one = kv::HeadlessBattle::runSeries(options, 4, 1);
    const kv::HeadlessBattle::Series three = kv::HeadlessBattle::runSeries(options, 4, 3);
    EXPECT_GT(one.plays, 0);
    EXPECT_EQ(one.battles, 4);
    EXPECT_EQ(three.battles, 4);
    EXPECT_EQ(three.digest, one.digest);
    EXPECT_EQ(three.ticks, one.ticks);
    EXPECT_EQ(three.plays, one.plays);
    EXPECT_EQ(three.draws, one.draws);
}

// Graphics bound to the thread that made them, as the client's are: loads
// on any other thread stay on the CPU.
class SeriesClientGraphics : public kv::ResourceGraphics {
public:
    bool uploadMesh(kv::ModelMesh&, uint32_t) override { return true; }
    void releaseMesh(kv::ModelMesh&) override {}
    void* acquireTexture(const char*, int32_t, int32_t, int32_t) override { return nullptr; }
    void releaseTextureByName(const char*) override {}
    bool canUpload() const override { return std::this_thread::get_id() == m_thread; }

private:
    std::thread::id m_thread = std::this_thread::get_id();
};

TEST_F(HeadlessBattleTest, SeriesOnThreadsBesideTheClientsUnloadsGivesTheSameDigest)
{
    // The local server plays its battles on threads of its own while the
    // client, in the same process, unloads the models its own battle took
    // and loads them again: the server's battles keep the shapes they read.
    kv::HeadlessBattleOptions options;
    options.seed = 7;
    options.maxTicks = 1200;
    const kv::HeadlessBattle::Series alone = kv::HeadlessBattle::runSeries(options, 4, 2);
    SeriesClientGraphics graphics;
    kv::ResourceGraphics::set(&graphics);
    std::atomic<bool> done{false};
    kv::HeadlessBattle::Series beside;
    std::thread server([&] {
        beside = kv::HeadlessBattle::runSeries(options, 4, 2);
        done = true;
    });
    int32_t unloads = 0;
    while (!done) {
        kv::Resources::unloadOnDemand();
        for (int32_t i = 0; i < kv::Resources::getCount(); ++i)
            kv::Resources::get(i);
        ++unloads;
    }
    server.join();
    kv::Resources::unloadOnDemand();
    kv::ResourceGraphics::set(nullptr);
    EXPECT_GT(unloads, 1);
    EXPECT_EQ(beside.battles, 4);
    EXPECT_EQ(beside.digest, alone.digest);
    EXPECT_EQ(beside.ticks, alone.ticks);
    EXPECT_EQ(beside.plays, alone.plays);
}

TEST_F(HeadlessBattleTest, DefaultAiBattleIsItsSeedsAlone)
{
    // Each side's opponent plays its own cards from its own generator: a
    // second seed gives another battle, the same seed the same one, and no
    // play depends on the clock.
    kv::HeadlessBattleOptions options;
    options.seed = 3;
    options.maxTicks = 2400;
    std::vector<uint32_t> first;
    std::vector<uint32_t> again;
    const kv::HeadlessBattleResult a = kv::HeadlessBattle::run(options, &first);
    const kv::HeadlessBattleResult b = kv::HeadlessBattle::run(options, &again);
    EXPECT_GT(a.plays, 0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(a.plays, b.plays);
    options.seed = 4;
    const kv::HeadlessBattleResult c = kv::HeadlessBattle::run(options);
    EXPECT_NE(c.checksumDigest, a.checksumDigest);
    // Not an online battle: nothing is recorded between the header and the end mark.
    EXPECT_EQ(a.recording.size(), 17u);
    EXPECT_EQ(a.recording.back(), 255);
}

} // namespace

TEST_F(HeadlessBattleTest, TimedBattleSplitsItsTicksAndPlaysTheSame)
{
    // Timing reads clocks only: the battle is the same tick for tick, and the
    // split's parts are shares of the ticks' time.
    kv::HeadlessBattleOptions options;
    options.players = kv::HeadlessBattleOptions::RANDOM_ONLINE;
    options.seed = 2;
    options.maxTicks = 900;
    std::vector<uint32_t> plain;
    std::vector<uint32_t> timed;
    const kv::HeadlessBattleResult a = kv::HeadlessBattle::run(options, &plain);
    options.timed = true;
    const kv::HeadlessBattleResult b = kv::HeadlessBattle::run(options, &timed);
    EXPECT_EQ(timed, plain);
    EXPECT_EQ(a.timing.ticks, 0.0);
    const kv::HeadlessBattleTiming& t = b.timing;
    EXPECT_GT(t.ticks, 0.0);
    EXPECT_GT(t.physics, 0.0);
    EXPECT_GT(t.ai, 0.0);
    EXPECT_GT(t.checksum, 0.0);
    EXPECT_GE(t.unitsAndRules(), 0.0);
    // A series adds its battles' times up.
    const kv::HeadlessBattle::Series series = kv::HeadlessBattle::runSeries(options, 2);
    EXPECT_GT(series.timing.ticks, series.timing.physics);
    EXPECT_GT(series.timing.physics, 0.0);
}
