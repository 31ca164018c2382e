#pragma once

#include <cstdint>

namespace f {

// Time::getMilliseconds's source. A run not paced by the wall clock (a
// script's) counts its own frames' time instead; null restores the wall
// clock. Time::getSeconds (dates, timers the server shares) stays on it.
void setMillisecondSource(uint32_t (*milliseconds)());

}  // namespace f
