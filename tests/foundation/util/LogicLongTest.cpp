/*
 * A 64-bit id kept as two signed 32-bit halves is checked for joining, splitting, comparing and
 * cloning. The table test sends each value both ways, through the static helpers and through an
 * object, so the two routes must agree.
 */
#include "foundation/util/LogicLong.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>

TEST(LogicLongTest, DefaultAndHalves)
{
    LogicLong id;
    EXPECT_EQ(id.getHigherInt(), 0);
    EXPECT_EQ(id.getLowerInt(), 0);
    LogicLong other(5, -6);
    EXPECT_EQ(other.getHigherInt(), 5);
    EXPECT_EQ(other.getLowerInt(), -6);
}

TEST(LogicLongTest, ToInt64TakesLowHalfUnsigned)
{
    struct Case {
        int32_t high, low;
        int64_t value;
    };
    // The low half joins as unsigned bits: high 0 with low -1 is 4294967295, whereas sign
    // extension would turn it into -1 and spoil the high half.
    const Case cases[] = {
        {0, -1, 4294967295ll},
        {-1, -1, -1},
        {1, 2, 0x0000000100000002ll},
        {INT32_MIN, 0, INT64_MIN},
        {INT32_MAX, -1, INT64_MAX},
        {-1, 0, -4294967296ll},
        {0, INT32_MIN, 0x80000000ll},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogicLong(c.high, c.low).toInt64(), c.value);
        EXPECT_EQ(LogicLong::toInt64(c.high, c.low), c.value);
        EXPECT_EQ(LogicLong::getHigherInt(c.value), c.high);
        EXPECT_EQ(LogicLong::getLowerInt(c.value), c.low);
        LogicLong id;
        id.setInt64(c.value);
        EXPECT_EQ(id.getHigherInt(), c.high);
        EXPECT_EQ(id.getLowerInt(), c.low);
        EXPECT_EQ(id.toInt64(), c.value);
    }
}

TEST(LogicLongTest, Equals)
{
    LogicLong zero;
    // Comparing with null gives false, even for a zero id.
    EXPECT_FALSE(zero.equals(nullptr));
    LogicLong a(1, 2);
    LogicLong b(1, 2);
    LogicLong c(1, 3);
    LogicLong d(2, 2);
    EXPECT_TRUE(a.equals(&b));
    EXPECT_FALSE(a.equals(&c));
    EXPECT_FALSE(a.equals(&d));
}

TEST(LogicLongTest, CloneIsIndependentCopy)
{
    LogicLong id(-7, 9);
    // clone returns a new object that the caller owns. Changing it below must leave the source
    // alone.
    std::unique_ptr<LogicLong> copy(id.clone());
    ASSERT_NE(copy.get(), &id);
    EXPECT_TRUE(copy->equals(&id));
    copy->setInt64(0);
    EXPECT_EQ(id.getHigherInt(), -7);
    EXPECT_EQ(id.getLowerInt(), 9);
}
