/*
 * Integer min, max and clamp are checked at ordinary values and at the ends of the int range,
 * where a comparison made by subtraction would overflow.
 */
#include "foundation/util/LogicMath.h"

#include <gtest/gtest.h>

#include <climits>

TEST(LogicMathTest, MinMax)
{
    EXPECT_EQ(LogicMath::max(3, 7), 7);
    EXPECT_EQ(LogicMath::max(7, 3), 7);
    EXPECT_EQ(LogicMath::max(INT_MIN, INT_MAX), INT_MAX);
    EXPECT_EQ(LogicMath::min(3, 7), 3);
    EXPECT_EQ(LogicMath::min(-1, -2), -2);
    EXPECT_EQ(LogicMath::min(INT_MIN, INT_MAX), INT_MIN);
}

TEST(LogicMathTest, Clamp)
{
    struct Case {
        int value, min, max, expected;
    };
    // The lower bound is tested first: 15 with bounds 10 and 0 passes it, then exceeds the upper
    // one and gives 0.
    const Case cases[] = {
        {15, 0, 10, 10}, {0, 0, 10, 0}, {5, 0, 10, 5}, {-3, 0, 10, 0}, {10, 0, 10, 10},
        // An inverted range: min wins whenever value <= min, otherwise max.
        {5, 10, 0, 10}, {15, 10, 0, 0}, {10, 10, 0, 10},
        {INT_MIN, INT_MIN, INT_MAX, INT_MIN}, {INT_MAX, 1, 25, 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogicMath::clamp(c.value, c.min, c.max), c.expected) << c.value << " " << c.min << " " << c.max;
    }
}
