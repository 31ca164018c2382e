/*
 * Keeps one static ReplayPlayback that the setters fill and replayPlayback lends out read-only.
 * handOverReplay does the whole transfer from a list record, clearing first so that nothing of the
 * previous replay remains.
 */
#include "online/services/ReplayPlayback.h"

#include <cstring>

#include "online/services/ActivityLog.h"

namespace kv {
namespace {

ReplayPlayback& playbackGlobal()
{
    static ReplayPlayback playback;
    return playback;
}

} // namespace

void clearReplayPlayback() { playbackGlobal() = ReplayPlayback(); }

void setReplayPlayerCount(int32_t count) { playbackGlobal().playerCount = count == 2 || count == 4 ? count : 0; }

void setReplayPlayerInfo(int32_t index, const ReplayPlayerInfo& info)
{
    if (index < 0 || index >= ReplayPlayback::MAX_PLAYERS)
        return;
    playbackGlobal().players[index] = info;
}

void setReplayDecks(const int32_t decks[ReplayPlayback::MAX_PLAYERS][8])
{
    // An array parameter is a pointer, so the size is taken from the destination: 4 decks of 8
    // four-byte cards, 128 bytes that the caller must supply.
    std::memcpy(playbackGlobal().decks, decks, sizeof(playbackGlobal().decks));
}

void setReplayMode(uint8_t mode) { playbackGlobal().mode = mode; }

const ReplayPlayback& replayPlayback() { return playbackGlobal(); }

ReplayPlayerInfo replayPlayerOf(const th::ActivityLog::BattleReplay& record, int32_t index)
{
    ReplayPlayerInfo info;
    if (index < 0 || index >= ReplayPlayback::MAX_PLAYERS)
        return info;
    const th::ActivityLog::BattleReplay::Player& player = record.players[index];
    info.accountId = player.homeId;
    info.name = player.name;
    info.clanName = player.clanName;
    info.level = player.expLevel;
    info.badge = player.clanBadge;
    // The record has the score before the battle: 4000 with a change of -28 gives 3972.
    info.trophies = player.scoreBefore + player.scoreP;
    info.trophyChange = player.scoreP;
    info.scoreT = player.scoreT;
    return info;
}

void handOverReplay(const th::ActivityLog::BattleReplay& record)
{
    clearReplayPlayback();
    setReplayPlayerCount(record.playerCount);
    // Read back after the check in the setter: a record with 3 players gives 0 here and no player
    // is copied.
    const int32_t count = replayPlayback().playerCount;
    for (int32_t i = 0; i < count; ++i)
        setReplayPlayerInfo(i, replayPlayerOf(record, i));
    setReplayDecks(record.decks);
    setReplayMode(record.tournament);
}

} // namespace kv
