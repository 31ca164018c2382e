/*
 * Reads the clock and turns times into text. Millisecond readings come from a replaceable source
 * while one is installed; second readings use the system clock regardless. The formatters depend
 * only on the value passed in, plus the local time zone for dates.
 */
#include "foundation/system/Time.h"

#include "foundation/system/TimeSource.h"

#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace f {

namespace {
uint32_t (*g_millisecondSource)() = nullptr;
}  // namespace

void setMillisecondSource(uint32_t (*milliseconds)()) { g_millisecondSource = milliseconds; }

uint32_t Time::getMilliseconds()
{
    if (g_millisecondSource != nullptr)
        return g_millisecondSource();
    timeval now {};
    gettimeofday(&now, nullptr);
    // The product wraps modulo 2^32, about every 49.7 days; the unsigned difference of two
    // readings stays right across one wrap.
    return static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_usec / 1000);
}

int32_t Time::getSeconds(int32_t offset)
{
    timeval now {};
    gettimeofday(&now, nullptr);
    // Added as unsigned, because signed overflow would be undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(now.tv_sec) + static_cast<uint32_t>(offset));
}

std::string Time::formatDate(uint32_t time, int withTime)
{
    time_t t = static_cast<time_t>(time);
    tm local {};
    // A failed conversion prints as "0.1.1900".
    if (!localtime_r(&t, &local))
        local = tm {};
    char text[96];
    if (withTime)
        snprintf(text, sizeof text, "%d.%d.%d %.2d.%.2d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
            local.tm_hour, local.tm_min);
    else
        snprintf(text, sizeof text, "%d.%d.%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return text;
}

std::string Time::formatMinutesSeconds(uint32_t milliseconds)
{
    char text[64];
    // Example: 3725000 ms is 62 minutes, 62 % 60 = 2, and 3725 % 60 = 5 seconds, giving "2:05".
    snprintf(text, sizeof text, "%d:%.2d", static_cast<int>(milliseconds / 60000u % 60u),
        static_cast<int>(milliseconds / 1000u % 60u));
    return text;
}

std::string Time::formatHoursMinutesSeconds(uint32_t seconds)
{
    char text[64];
    snprintf(text, sizeof text, "%d:%.2d:%.2d", static_cast<int>(seconds / 3600u),
        static_cast<int>(seconds / 60u % 60u), static_cast<int>(seconds % 60u));
    return text;
}

} // namespace f
