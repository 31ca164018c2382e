/*
 * Pins the numbers LogicRandom produces, a seeded generator whose state is read and set as one
 * int32_t. Short literal sequences catch a change in the first draws, property checks cover bounds
 * and range, and one digest covers long runs. Several tests read the state back after a draw,
 * because a result alone does not show whether the state moved.
 */
#include "foundation/util/LogicRandom.h"
#include "foundation/util/Fnv1a.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

std::vector<int32_t> draw(int32_t seed, int32_t n, int count)
{
    LogicRandom random(seed);
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(random.rand(n));
    }
    return values;
}

} // namespace

TEST(LogicRandomTest, DefaultStateIsZeroAndSettersRoundTrip)
{
    LogicRandom random;
    EXPECT_EQ(random.getIteratedRandomSeed(), 0);
    random.setIteratedRandomSeed(-77);
    EXPECT_EQ(random.getIteratedRandomSeed(), -77);
    random.setIteratedRandomState(1234);
    EXPECT_EQ(random.getIteratedRandomSeed(), 1234);
}

TEST(LogicRandomTest, ZeroStateBehavesAsMinusOne)
{
    EXPECT_EQ(draw(0, 1000, 50), draw(-1, 1000, 50));
    EXPECT_EQ(draw(0, 1000, 5), (std::vector<int32_t> {983, 89, 267, 862, 865}));
}

TEST(LogicRandomTest, KnownSequences)
{
    EXPECT_EQ(draw(12345, 100, 8), (std::vector<int32_t> {66, 7, 92, 42, 64, 1, 85, 38}));
    EXPECT_EQ(draw(1, INT32_MAX, 3), (std::vector<int32_t> {270369, 67601921, 1815334946}));
}

TEST(LogicRandomTest, MiddleShiftIsArithmetic)
{
    // From INT32_MIN the first shift leaves a negative word; a logical shift would give 0x80084000.
    LogicRandom random(INT32_MIN);
    // Only the new state matters here, so the bound is 1. The expected state is 0x8007C000 as a
    // 32-bit word.
    random.rand(1);
    EXPECT_EQ(random.getIteratedRandomSeed(), -2146975744);
}

TEST(LogicRandomTest, NonPositiveBoundReturnsZeroWithoutAdvancing)
{
    for (int32_t n : {0, -5, INT32_MIN}) {
        LogicRandom random(42);
        // A refused draw must leave 42 in place, or later draws from the same seed would shift.
        EXPECT_EQ(random.rand(n), 0);
        EXPECT_EQ(random.getIteratedRandomSeed(), 42);
    }
}

TEST(LogicRandomTest, BoundOneIsAlwaysZeroButAdvances)
{
    LogicRandom random(7);
    for (int i = 0; i < 100; ++i) {
        int32_t before = random.getIteratedRandomSeed();
        EXPECT_EQ(random.rand(1), 0);
        EXPECT_NE(random.getIteratedRandomSeed(), before);
    }
}

TEST(LogicRandomTest, ResultsStayInRange)
{
    LogicRandom random(987654321);
    for (int i = 0; i < 20000; ++i) {
        int32_t n = 1 + i % 97;
        int32_t v = random.rand(n);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, n);
    }
}

TEST(LogicRandomTest, PinnedDigestOfLongSequences)
{
    // For each seed the draws cycle through the nine bounds and then the final state is added.
    // FNV-1a depends on order, so reordering seeds or bounds changes the digest just as a changed
    // generator would.
    const int32_t seeds[] = {0, 1, -1, 12345, INT32_MIN, INT32_MAX, 0x5EED};
    const int32_t bounds[] = {1, 2, 3, 7, 10, 100, 1000, 65536, INT32_MAX};
    Fnv1a64 hash;
    for (int32_t seed : seeds) {
        LogicRandom random(seed);
        for (int i = 0; i < 10000; ++i) {
            hash.addInt32(random.rand(bounds[i % 9]));
        }
        hash.addInt32(random.getIteratedRandomSeed());
    }
    EXPECT_EQ(hash.value(), 0x984ae6574e1d19ffull);
}
