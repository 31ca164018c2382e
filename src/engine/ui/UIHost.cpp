/*
 * Keeps the pointer to the current UI host and the default clocks. The pointer starts at a static
 * default host and returns to it on null, so uiHost() can hand out a reference at any time.
 */
#include "engine/ui/UIHost.h"

#include "engine/ui/UIClock.h"

#include <chrono>
#include <ctime>

namespace f {

namespace {
UIHost g_uiNullHost;
UIHost* g_uiHost = &g_uiNullHost;
int64_t (*g_uiClock)() = nullptr;
}  // namespace

void setUIClock(int64_t (*milliseconds)()) { g_uiClock = milliseconds; }

int64_t UIHost::wallClockSeconds() const { return static_cast<int64_t>(std::time(nullptr)); }

int64_t UIHost::milliseconds() const
{
    if (g_uiClock != nullptr)
        return g_uiClock();
    using namespace std::chrono;
    // Counts from an arbitrary start, so use differences, not dates.
    return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
}

UIHost& uiHost() { return *g_uiHost; }

void setUIHost(UIHost* host) { g_uiHost = host != nullptr ? host : &g_uiNullHost; }

}  // namespace f
