/*
 * Checks how a battle record from ActivityLog is handed over to the playback state kept on the kv
 * side. sampleRecord derives names, ids, levels and cards from the player and card index, so a
 * value copied to the wrong place shows up. The state outlives each hand-over, which is why the
 * fixture clears it after every test.
 */
#include <gtest/gtest.h>

#include "online/services/ActivityLog.h"
#include "online/services/ReplayPlayback.h"

namespace {

th::ActivityLog::BattleReplay sampleRecord(int32_t playerCount)
{
    th::ActivityLog::BattleReplay record;
    record.playerCount = playerCount;
    record.tournament = 1;
    // Fills all four slots whatever playerCount says, so a two-player record carries surplus
    // players that must not be taken over.
    for (int32_t p = 0; p < 4; ++p) {
        auto& player = record.players[p];
        player.name = "P" + std::to_string(p);
        player.clanName = "C" + std::to_string(p);
        player.homeId = 100 + p;
        player.expLevel = 3 + p;
        player.scoreT = 10 * p;
        player.scoreP = p % 2 == 0 ? 30 : -30;
        player.scoreBefore = 1000;
        for (int32_t c = 0; c < 8; ++c)
            record.decks[p][c] = p * 8 + c;
    }
    return record;
}

class ReplayPlaybackTest : public ::testing::Test {
protected:
    void TearDown() override { kv::clearReplayPlayback(); }
};

TEST_F(ReplayPlaybackTest, HandOverCopiesPlayersDecksAndModeOfTheRecord)
{
    kv::handOverReplay(sampleRecord(4));
    const kv::ReplayPlayback& playback = kv::replayPlayback();
    ASSERT_EQ(playback.playerCount, 4);
    EXPECT_EQ(playback.mode, 1);
    EXPECT_EQ(playback.selections[0], -1);
    EXPECT_EQ(playback.selections[1], -1);
    for (int32_t p = 0; p < 4; ++p) {
        const kv::ReplayPlayerInfo& info = playback.players[p];
        EXPECT_EQ(info.accountId, 100 + p);
        EXPECT_EQ(info.name, "P" + std::to_string(p));
        EXPECT_EQ(info.clanName, "C" + std::to_string(p));
        EXPECT_EQ(info.level, 3 + p);
        // Trophies after the battle: 1000 before it plus the change, so 1030 for players 0 and 2
        // and 970 for 1 and 3.
        EXPECT_EQ(info.trophies, p % 2 == 0 ? 1030 : 970);
        EXPECT_EQ(info.trophyChange, p % 2 == 0 ? 30 : -30);
        EXPECT_EQ(playback.decks[p][7], p * 8 + 7);
    }
    // The index counts from zero, so level 3 gives 2.
    EXPECT_EQ(kv::ReplayPlayback::levelIndex(playback.players[0]), 2);
}

TEST_F(ReplayPlaybackTest, AnotherHandOverForgetsThePreviousPlayers)
{
    kv::handOverReplay(sampleRecord(4));
    kv::handOverReplay(sampleRecord(2));
    EXPECT_EQ(kv::replayPlayback().playerCount, 2);
    EXPECT_TRUE(kv::replayPlayback().players[2].name.empty());
    EXPECT_EQ(kv::replayPlayback().players[3].accountId, 0);
}

TEST_F(ReplayPlaybackTest, CountsOtherThanTwoOrFourAndIndexesOutsideTheTableAreRefused)
{
    for (const int32_t count : {-1, 0, 1, 3, 5, 1000}) {
        kv::handOverReplay(sampleRecord(count));
        EXPECT_EQ(kv::replayPlayback().playerCount, 0) << count;
        EXPECT_TRUE(kv::replayPlayback().players[0].name.empty()) << count;
    }
    kv::ReplayPlayerInfo info;
    info.name = "outside";
    // The nearest indexes outside the valid 0 to 3; both calls must leave the table untouched.
    kv::setReplayPlayerInfo(-1, info);
    kv::setReplayPlayerInfo(4, info);
    for (const kv::ReplayPlayerInfo& player : kv::replayPlayback().players)
        EXPECT_TRUE(player.name.empty());
    EXPECT_EQ(kv::ReplayPlayback::levelIndex(kv::ReplayPlayerInfo{}), 0);
}

} // namespace
