#pragma once

#include <cstdint>
#include <string>

namespace th::ActivityLog {
struct BattleReplay;
}

// The replay about to be played, handed over by the screen that starts it
// (the clan stream, the replays tab) to the battle start: who played, their
// decks and the battle's mode byte. The recording itself comes later, with
// the server's answer to the fetch. Main thread only.
namespace kv {

struct ReplayPlayerInfo {
    int64_t accountId = 0;
    std::string name;
    std::string clanName;
    int32_t level = 0; // experience level; shown as level + 1
    int32_t badge = 0;
    int32_t trophies = 0;     // after the battle
    int32_t trophyChange = 0; // the battle's change (the log's "score_p")
    int32_t scoreT = 0;       // the log's "score_t"
};

struct ReplayPlayback {
    static constexpr int32_t MAX_PLAYERS = 4;
    int32_t playerCount = 0;
    ReplayPlayerInfo players[MAX_PLAYERS];
    // Four decks of 8 cards (id low 16 bits, level high 16; -1 empty).
    int32_t decks[MAX_PLAYERS][8] = {};
    uint8_t mode = 0; // 1: a tournament battle
    int32_t selections[2] = {-1, -1};

    // The level index the banners use: level - 1, never below 0.
    static int32_t levelIndex(const ReplayPlayerInfo& player) { return player.level > 0 ? player.level - 1 : 0; }
};

// Forgets the previous replay (players, decks, mode; selections -1).
void clearReplayPlayback();
// Counts other than 2 and 4 are kept as 0: nothing can start from them.
void setReplayPlayerCount(int32_t count);
// Player index 0..3; another index is ignored.
void setReplayPlayerInfo(int32_t index, const ReplayPlayerInfo& info);
void setReplayDecks(const int32_t decks[ReplayPlayback::MAX_PLAYERS][8]);
void setReplayMode(uint8_t mode);
const ReplayPlayback& replayPlayback();

// A replay list record's player as the playback takes it.
ReplayPlayerInfo replayPlayerOf(const th::ActivityLog::BattleReplay& record, int32_t index);
// The whole record at once: clear, count, players, decks, tournament flag.
void handOverReplay(const th::ActivityLog::BattleReplay& record);

} // namespace kv
