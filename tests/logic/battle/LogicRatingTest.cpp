#include "logic/battle/LogicRating.h"

#include "foundation/util/Fnv1a.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(LogicRating, ExpectedScoreTableDigest)
{
    // The table client and server share; any change to it is a rules change.
    Fnv1a32 digest;
    for (int32_t x = -LogicRating::MAX_DIFFERENCE; x <= LogicRating::MAX_DIFFERENCE; ++x) {
        digest.addInt32(LogicRating::getExpectedScore(x));
    }
    EXPECT_EQ(digest.value(), 2377844612u);
}

TEST(LogicRating, ExpectedScoreIsMonotonicAndClamped)
{
    struct Case {
        int64_t difference;
        int32_t expected;
    };
    // 10000 / 11 and 10000 / 1.1 at one decade; 5000 even.
    const Case cases[] = {{0, 5000},      {400, 909},       {-400, 9090},    {1000, 31},     {-1000, 9968},
                          {5000, 31},     {-5000, 9968},    {INT64_MAX, 31}, {INT64_MIN, 9968}};
    for (const Case& c : cases) {
        EXPECT_EQ(LogicRating::getExpectedScore(c.difference), c.expected) << c.difference;
    }
    for (int32_t x = -LogicRating::MAX_DIFFERENCE; x < LogicRating::MAX_DIFFERENCE; ++x) {
        ASSERT_GE(LogicRating::getExpectedScore(x), LogicRating::getExpectedScore(x + 1)) << x;
        // The two sides of a battle share out 10000 up to the rounding of each.
        const int32_t sum = LogicRating::getExpectedScore(x) + LogicRating::getExpectedScore(-x);
        ASSERT_TRUE(sum == 9999 || sum == 10000) << x;
    }
}

TEST(LogicRating, NewRatingTruncatesTowardZero)
{
    EXPECT_EQ(LogicRating::getNewRating(1125, 1125, true, 60), 1155);
    EXPECT_EQ(LogicRating::getNewRating(1125, 1125, false, 60), 1095);
    // (10000 - 9968) * 60 / 10000 = 0.19: a far stronger player gains nothing.
    EXPECT_EQ(LogicRating::getNewRating(3000, 0, true, 60), 3000);
    // -(9968 * 60) / 10000 = -59.8 gives -59.
    EXPECT_EQ(LogicRating::getNewRating(3000, 0, false, 60), 2941);
}
