#include "foundation/system/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { initTimebase(); }
};

} // namespace

TEST_F(ClockTest, ElapsedMillisecondsFollowsTimebase)
{
    setTimebase(0, 0);
    EXPECT_EQ(getElapsedMilliseconds(0, 5000000), 0.0f);

    ASSERT_TRUE(initTimebase());
    EXPECT_EQ(getElapsedMilliseconds(0, 1500000), 1.5f);
    EXPECT_EQ(getElapsedMilliseconds(1000000, 3000000), 2.0f);

    // A 24 MHz tick counter with numer/denom 125/3.
    setTimebase(125, 3);
    EXPECT_EQ(getElapsedMilliseconds(0, 24000000), 1000.0f);
}

TEST_F(ClockTest, ElapsedTicksWrap)
{
    ASSERT_TRUE(initTimebase());
    // to < from wraps to a huge tick count instead of going negative.
    float ms = getElapsedMilliseconds(10, 5);
    EXPECT_GT(ms, 1.8e13f);
}

TEST_F(ClockTest, FloatResolutionBeyondTwoPow24Milliseconds)
{
    ASSERT_TRUE(initTimebase());
    const uint64_t msTicks = 1000000;
    const uint64_t base = (uint64_t {1} << 24) * msTicks;
    EXPECT_EQ(getElapsedMilliseconds(0, base), 16777216.0f);
    // One millisecond later is not representable: the float stays put.
    EXPECT_EQ(getElapsedMilliseconds(0, base + msTicks), 16777216.0f);
    EXPECT_EQ(getElapsedMilliseconds(0, base + 2 * msTicks), 16777218.0f);
}

TEST_F(ClockTest, ClocksAdvance)
{
    ASSERT_TRUE(initTimebase());
    uint64_t a = getTickCount();
    uint64_t b = getTickCount();
    EXPECT_LE(a, b);
    int32_t ms = getMonotonicTimeMillis();
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, getMonotonicTimeMillis());
    // Later than 2020-01-01.
    EXPECT_GT(getSystemTimeSeconds(), 1577836800.0);
}
