#pragma once

#include <cstdint>

namespace kv {

// The time step of the server update: media seconds since the last one.
void resetSessionClock();
float takeSessionElapsed();
// Tests drive the clock; null restores the monotonic clock.
void setSessionClockSource(double (*now)());

}  // namespace kv
