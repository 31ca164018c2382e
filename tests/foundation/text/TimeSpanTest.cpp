/*
 * Spans in seconds are turned into text by formatTimeSpan and compared with a table covering the
 * full and the compact form. The full form names each nonzero unit, while the compact one keeps at
 * most two.
 */
#include "foundation/text/TimeSpan.h"

#include "foundation/text/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

TEST(TimeSpanTest, Table)
{
    struct Case {
        int32_t seconds;
        bool compact;
        const char* text;
    };
    // 90061 is 86400 + 3600 + 60 + 1, so each unit shows once. Compact 190000 is two days with
    // 17200 seconds left, giving 4h and dropping the rest. Negative spans carry the sign on every
    // unit.
    const Case cases[] = {
        {3725, false, "1h 2min 5sec"},
        {86400, false, "1day"},
        {90061, false, "1day 1h 1min 1sec"},
        {0, false, "0sec"},
        {59, false, "59sec"},
        {60, false, "1min"},
        {3600, false, "1h"},
        {86399, false, "23h 59min 59sec"},
        {172799, false, "1day 23h 59min 59sec"},
        {172800, false, "2days"},
        {-3725, false, "-1h -2min -5sec"},
        {-90061, false, "-1day -1h -1min -1sec"},
        {INT_MIN, false, "-24855day -3h -14min -8sec"},
        {3725, true, "1h 2min"},
        {125, true, "2min 5sec"},
        {300, true, "5min 0sec"},
        {190000, true, "2days 4h"},
        {0, true, "0sec"},
        {60, true, "1min 0sec"},
        {3600, true, "1h"},
        {86399, true, "23h 59min"},
        {86400, true, "1day"},
        {90061, true, "1day 1h"},
        {-125, true, "-2min -5sec"},
    };
    for (const Case& c : cases) {
        String text = formatTimeSpan(c.seconds, c.compact);
        EXPECT_EQ(std::string(text.c_str()), c.text) << c.seconds << (c.compact ? " compact" : "");
    }
}
