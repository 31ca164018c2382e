/*
 * Holds the replay entry as one process-wide pair and passes seen requests to an installed
 * callback, using the caller's own values and not the stored pair.
 */
#include "app/results/TvReplaySeen.h"

namespace kv {

namespace {

int32_t g_tvReplayEntry[2] = {-1, -1};
TvReplaySeenSink g_tvReplaySeenSink = nullptr;

}  // namespace

void setTvReplayEntry(int32_t first, int32_t second)
{
    g_tvReplayEntry[0] = first;
    g_tvReplayEntry[1] = second;
}

void tvReplayEntry(int32_t& first, int32_t& second)
{
    first = g_tvReplayEntry[0];
    second = g_tvReplayEntry[1];
}

void setTvReplaySeenSink(TvReplaySeenSink sink) { g_tvReplaySeenSink = sink; }

void scheduleTvReplaySeen(int32_t first, int32_t second)
{
    // A request made while no sink is set is dropped, not kept for later.
    if (g_tvReplaySeenSink != nullptr) {
        g_tvReplaySeenSink(first, second, 1.0f);
    }
}

}  // namespace kv
