/*
 * Compares time formatting with fixed texts and checks clock readings against each other, since
 * their exact values are not known in advance. The duration tests are pure table lookups. Date
 * tests use a fixture that pins the zone, because their expected texts hold for UTC.
 */
#include "foundation/system/Time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

TEST(TimeTest, FormatMinutesSecondsDropsHours)
{
    struct Case {
        uint32_t ms;
        const char* text;
    };
    // Minutes are taken modulo 60: 3723000 ms is 62 min 3 s, giving 2:03. The largest input is
    // 71582 min 47 s, giving 2:47.
    const Case cases[] = {
        { 0, "0:00" },
        { 999, "0:00" },
        { 59999, "0:59" },
        { 60000, "1:00" },
        { 3599999, "59:59" },
        { 3600000, "0:00" },
        { 3723000, "2:03" },
        { 0xFFFFFFFFu, "2:47" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(f::Time::formatMinutesSeconds(c.ms), c.text) << c.ms;
}

TEST(TimeTest, FormatHoursMinutesSeconds)
{
    struct Case {
        uint32_t seconds;
        const char* text;
    };
    // Hours are not reduced to days: 4294967295 s is 1193046 h with 1695 s left, which is 28:15.
    const Case cases[] = {
        { 0, "0:00:00" },
        { 59, "0:00:59" },
        { 3725, "1:02:05" },
        { 86399, "23:59:59" },
        { 360000, "100:00:00" },
        { 0xFFFFFFFFu, "1193046:28:15" },
        // A negative count of seconds is taken as unsigned.
        { static_cast<uint32_t>(-1), "1193046:28:15" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(f::Time::formatHoursMinutesSeconds(c.seconds), c.text) << c.seconds;
}

// Pins the local zone to UTC for one test and puts the old one back.
class TimeZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* zone = getenv("TZ");
        hadZone = zone != nullptr;
        // Copied because the later setenv may invalidate the pointer from getenv.
        if (zone)
            oldZone = zone;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        // An unset TZ must be removed again, not restored as an empty value.
        if (hadZone)
            setenv("TZ", oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool hadZone = false;
    std::string oldZone;
};

TEST_F(TimeZoneTest, FormatDate)
{
    EXPECT_EQ(f::Time::formatDate(0, 0), "1.1.1970");
    EXPECT_EQ(f::Time::formatDate(0, 1), "1.1.1970 00.00");
    EXPECT_EQ(f::Time::formatDate(1700000000u, 0), "14.11.2023");
    EXPECT_EQ(f::Time::formatDate(1700000000u, 1), "14.11.2023 22.13");
    // A nonzero second argument other than 1 adds the time too.
    EXPECT_EQ(f::Time::formatDate(1709210096u, 7), "29.2.2024 12.34");
    // Times past 2038 are unsigned, not negative.
    EXPECT_EQ(f::Time::formatDate(0xFFFFFFFFu, 1), "7.2.2106 06.28");
}

TEST(TimeTest, ClockReadingsAgree)
{
    int32_t before = f::Time::getSeconds(0);
    uint32_t ms = f::Time::getMilliseconds();
    int32_t after = f::Time::getSeconds(0);
    ASSERT_LE(before, after);
    EXPECT_GT(before, 1600000000);
    // The millisecond reading lies between the two second readings (mod 2^32).
    uint32_t low = static_cast<uint32_t>(before) * 1000u;
    // Unsigned subtraction cancels the wrap. With equal second readings the gap must stay under
    // 1000.
    EXPECT_LT(ms - low, static_cast<uint32_t>(after - before + 1) * 1000u);
}

TEST(TimeTest, GetSecondsOffsetWraps)
{
    int32_t now = f::Time::getSeconds(0);
    int32_t later = f::Time::getSeconds(3600);
    EXPECT_GE(later - now, 3600);
    // The clock may tick once between the two calls.
    EXPECT_LE(later - now, 3601);
    // Adding past the 32-bit range wraps instead of failing.
    int32_t wrapped = f::Time::getSeconds(INT32_MAX);
    // For example, 1700000000 + 2147483647 wraps to -447483649.
    EXPECT_LT(wrapped, 0);
}

} // namespace
