#pragma once

#include <cstdint>
#include <string>

namespace f {

// The wall clock and its texts. All arithmetic is 32-bit and wraps.
class Time {
public:
    // Wall-clock milliseconds in 32 bits; only differences of two readings
    // mean anything.
    static uint32_t getMilliseconds();
    // Unix seconds plus offset; 0 gives "now".
    static int32_t getSeconds(int32_t offset);

    // Local date of a Unix time as "d.m.yyyy", with " hh.mm" when withTime.
    static std::string formatDate(uint32_t time, int withTime);
    // "m:ss" where whole hours are dropped.
    static std::string formatMinutesSeconds(uint32_t milliseconds);
    // "h:mm:ss".
    static std::string formatHoursMinutesSeconds(uint32_t seconds);
};

} // namespace f
