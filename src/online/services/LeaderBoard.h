#pragma once

#include <cstdint>
#include <functional>

class RankingEntry;

// Ranking lists of every kind, and the refresh countdown the global lists start.
namespace th::LeaderBoard {

// kind: the list kind 0-5 (global, local, arena players; global, local
// clans; countries); the entry is valid during the call.
using DataCallback = std::function<void(int32_t kind, const RankingEntry* entry, void* extra)>;
using DirectCallback = std::function<void(int32_t code, int32_t a, int32_t b)>;

void setCallbacks(DataCallback data, DirectCallback direct);
void clearCallbacks();

// The leaderboard menu: one registered at a time (borrowed).
class Listener {
public:
    virtual ~Listener();
    virtual void leaderBoardDataReceived(int32_t kind, const RankingEntry* entry, void* extra) = 0;
    virtual void leaderBoardDirectCallback(int32_t code, int32_t a, int32_t b) = 0;
};
void setListener(Listener* listener);
Listener* getListener();

// Kinds 0-12 (see the request table in docs/services.md); other kinds send nothing.
void request(int32_t kind, int64_t clanId, int32_t arenaValue, const char* filterText);

// Handlers, from the session's list splitting.
void handleListCount(int32_t messageType, int32_t count, int32_t timerSeconds);
void handleEntry(int32_t messageType, const RankingEntry& entry);

} // namespace th::LeaderBoard

namespace kv {

// The game's receivers: forwarded to the registered listener, else logged.
void onLeaderBoardData(int32_t kind, const RankingEntry* entry, void* extra);
void onLeaderBoardDirect(int32_t code, int32_t a, int32_t b);
void registerLeaderBoardCallbacks();
void unregisterLeaderBoardCallbacks();

} // namespace kv

namespace kv::LeaderBoardTimer {

// Home logic ticks run 20 per second.
constexpr int32_t TICKS_PER_SECOND = 20;

// Starts the countdown; timerBase is what the avatar listener answers as
// its timer base (-1 here).
void start(int32_t seconds, int32_t timerBase = -1);
// One home logic tick: true exactly on the tick the countdown reaches 0.
bool tick();
void reset();
int32_t getRemainingTicks();
int32_t getEndValue();

} // namespace kv::LeaderBoardTimer
