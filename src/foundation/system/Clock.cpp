/*
 * Reads the monotonic, wall and thread processor clocks, and turns tick differences into
 * milliseconds through a process-wide numer/denom pair. The pair starts as 0/0, so initTimebase or
 * setTimebase must run before elapsed times mean anything. A clock that cannot be read yields 0.
 */
#include "foundation/system/Clock.h"

#include <time.h>

namespace {

uint32_t g_timebaseNumer = 0;
uint32_t g_timebaseDenom = 0;

} // namespace

bool initTimebase()
{
    // CLOCK_MONOTONIC already counts nanoseconds.
    g_timebaseNumer = 1;
    g_timebaseDenom = 1;
    return true;
}

void setTimebase(uint32_t numer, uint32_t denom)
{
    g_timebaseNumer = numer;
    g_timebaseDenom = denom;
}

uint64_t getTickCount()
{
    timespec ts {};
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) {
        return 0;
    }
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

float getElapsedMilliseconds(uint64_t from, uint64_t to)
{
    uint64_t ticks = to - from;
    // Multiplying first keeps the fraction: with 125/3, 24 ticks make 3000 / 3 = 1000 ns, or 0.001
    // ms.
    uint64_t ns = g_timebaseDenom == 0 ? 0 : ticks * g_timebaseNumer / g_timebaseDenom;
    return static_cast<float>(static_cast<double>(ns) / 1000000.0);
}

int32_t getMonotonicTimeMillis()
{
    float ms = getElapsedMilliseconds(0, getTickCount());
    // Truncation toward zero; out-of-range values saturate instead of being undefined.
    if (!(ms < 2147483648.0f)) {
        return ms > 0.0f ? INT32_MAX : 0;
    }
    if (ms < -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(ms);
}

double getSystemTimeSeconds()
{
    timespec ts {};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0) {
        return 0.0;
    }
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1000000000.0;
}

double getThreadCpuSeconds()
{
    timespec ts {};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) {
        return 0.0;
    }
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
