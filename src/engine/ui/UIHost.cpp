#include "engine/ui/UIHost.h"

#include <chrono>
#include <ctime>

namespace f {

namespace {
UIHost g_uiNullHost;
UIHost* g_uiHost = &g_uiNullHost;
}  // namespace

int64_t UIHost::wallClockSeconds() const { return static_cast<int64_t>(std::time(nullptr)); }

int64_t UIHost::milliseconds() const
{
    using namespace std::chrono;
    return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
}

UIHost& uiHost() { return *g_uiHost; }

void setUIHost(UIHost* host) { g_uiHost = host != nullptr ? host : &g_uiNullHost; }

}  // namespace f
