/*
 * Switches tick counting on and off for the calling thread and reads the raw counter that the
 * scopes subtract.
 */
#include "battle/common/BattlePhaseClock.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace kv {

void BattlePhaseClock::setRunning(bool running)
{
    // Stopping leaves the totals in place, so they can be read afterwards.
    if (running) {
        t_counts = Counts();
    }
    t_running = running;
}

uint64_t BattlePhaseClock::now()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
#endif
}

} // namespace kv
