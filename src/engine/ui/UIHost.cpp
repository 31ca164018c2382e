#include "engine/ui/UIHost.h"

#include <ctime>

namespace f {

namespace {
UIHost g_uiNullHost;
UIHost* g_uiHost = &g_uiNullHost;
}  // namespace

int64_t UIHost::wallClockSeconds() const { return static_cast<int64_t>(std::time(nullptr)); }

UIHost& uiHost() { return *g_uiHost; }

void setUIHost(UIHost* host) { g_uiHost = host != nullptr ? host : &g_uiNullHost; }

}  // namespace f
