#pragma once

#include <cstdint>

namespace kv {

// A replay opened from the replay feed: the two values the replays screen
// keeps at its start (both -1 for any other replay). The results of such a
// replay ask the replays screen to send the seen command a second later.
void setTvReplayEntry(int32_t first, int32_t second);
void tvReplayEntry(int32_t& first, int32_t& second);

// Where the request goes: the replays screen once it exists; nothing until
// then (null restores that).
using TvReplaySeenSink = void (*)(int32_t first, int32_t second, float delaySeconds);
void setTvReplaySeenSink(TvReplaySeenSink sink);
// Hands (first, second) on with the one second delay.
void scheduleTvReplaySeen(int32_t first, int32_t second);

}  // namespace kv
