/*
 * Passes events to the one installed sink. A single mutex guards the sink pointer and stays held
 * during onTrack, so once setSink returns the old sink receives nothing more. For the same reason
 * a sink must not call Tracker from onTrack: the mutex is not recursive.
 */
#include "foundation/system/Tracker.h"

#include <mutex>

namespace {

std::mutex& trackerMutex()
{
    static std::mutex mutex;
    return mutex;
}

Tracker::Sink* g_sink = nullptr;

} // namespace

Tracker::Sink::~Sink() = default;

bool Tracker::isEnabled()
{
    std::lock_guard<std::mutex> lock(trackerMutex());
    return g_sink != nullptr;
}

void Tracker::track(const String& eventName, const String* keys, const String* values, int32_t pairCount)
{
    std::lock_guard<std::mutex> lock(trackerMutex());
    if (g_sink == nullptr)
        return;
    if (pairCount > MAX_PAIRS)
        pairCount = MAX_PAIRS;
    g_sink->onTrack(eventName, keys, values, pairCount < 0 ? 0 : pairCount);
}

void Tracker::setSink(Sink* sink)
{
    std::lock_guard<std::mutex> lock(trackerMutex());
    g_sink = sink;
}
