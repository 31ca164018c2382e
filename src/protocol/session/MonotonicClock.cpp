/*
 * Reads the standard library's steady clock in whole milliseconds, so setting the wall clock never
 * shifts a measured interval.
 */
#include "protocol/session/MonotonicClock.h"

#include <chrono>

namespace Zenthar {

MonotonicClock::~MonotonicClock() = default;

int64_t SteadyMonotonicClock::nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace Zenthar
