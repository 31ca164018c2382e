#pragma once

#include <cstdint>

// Monotonic tick clock with a numer/denom timebase to nanoseconds, and the wall clock.

// Reads the platform timebase into the process-wide pair; call once at start-up.
bool initTimebase();
// Overrides the timebase (tests, platforms whose ticks are not nanoseconds).
void setTimebase(uint32_t numer, uint32_t denom);

// Monotonic ticks since an arbitrary origin.
uint64_t getTickCount();
// Milliseconds between two tick counts; 0 before initTimebase.
float getElapsedMilliseconds(uint64_t from, uint64_t to);
// Milliseconds of uptime through a float, so it loses precision after about 4.66 hours.
int32_t getMonotonicTimeMillis();
// Seconds since 1970-01-01 UTC.
double getSystemTimeSeconds();
// Processor time of the calling thread, in seconds: work done, not waits.
double getThreadCpuSeconds();
