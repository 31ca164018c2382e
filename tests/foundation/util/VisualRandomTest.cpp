/*
 * Checks two sources of floats in [0, 1) that move in steps of 1/16384. One is a shared table,
 * filled from a seed and read through a moving cursor; the other computes a value from two keys
 * and must not depend on that table. Because the table and cursor are shared state, a test that
 * reads them calls fill first.
 */
#include "foundation/util/VisualRandom.h"

#include "foundation/util/Fnv1a.h"

#include <gtest/gtest.h>

namespace {

TEST(VisualRandom, SeededFillRepeatsIn14BitStepsAndTheCursorWraps)
{
    kv::VisualRandom::fill(42);
    float first[4];
    for (float& v : first) {
        v = kv::nextVisualRandom();
    }
    // Four draws leave the cursor at 4, so fill must also have put it back to 0.
    EXPECT_EQ(kv::VisualRandom::cursor(), 4u);
    EXPECT_EQ(first[0], kv::VisualRandom::at(1));  // the cursor moves before the read
    kv::VisualRandom::fill(42);
    for (float v : first) {
        EXPECT_EQ(kv::nextVisualRandom(), v);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
        EXPECT_EQ(v * 16384.0f, static_cast<float>(static_cast<int>(v * 16384.0f)));
    }
    // The cursor is returned by reference and can be set. From the last index, 2047, the next draw
    // steps to 0.
    kv::VisualRandom::cursor() = 2047;
    EXPECT_EQ(kv::nextVisualRandom(), kv::VisualRandom::at(0));
    EXPECT_EQ(kv::VisualRandom::at(2048 + 5), kv::VisualRandom::at(5));
    kv::VisualRandom::fill(43);
    bool differs = false;
    for (uint32_t i = 0; i < 16; ++i) {
        // There is one table, so it is refilled for each side of the comparison.
        kv::VisualRandom::fill(42);
        const float a = kv::VisualRandom::at(i);
        kv::VisualRandom::fill(43);
        differs = differs || a != kv::VisualRandom::at(i);
    }
    EXPECT_TRUE(differs);
}

// What a battle stores comes from the keys alone: neither the table's seed
// nor how far the drawing moved its cursor changes it.
TEST(VisualRandom, KeyedValuesIgnoreTheTableAndSpreadIn14BitSteps)
{
    kv::VisualRandom::fill(42);
    const float before = kv::keyedVisualRandom(600, 17);
    kv::VisualRandom::fill(43);
    for (int i = 0; i < 100; ++i) {
        kv::nextVisualRandom();
    }
    EXPECT_EQ(kv::keyedVisualRandom(600, 17), before);
    int buckets[8] = {};
    double sum = 0.0;
    for (uint32_t tick = 0; tick < 4096; ++tick) {
        const float v = kv::keyedVisualRandom(tick, 17);
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        ASSERT_EQ(v * 16384.0f, static_cast<float>(static_cast<int>(v * 16384.0f)));
        // Since v is below 1, the index is at most 7. An even spread would put 4096 / 8 = 512
        // values in each bucket, and the limit of 400 leaves room for noise.
        ++buckets[static_cast<int>(v * 8.0f)];
        sum += v;
    }
    for (int n : buckets) {
        EXPECT_GT(n, 400);
    }
    EXPECT_NEAR(sum / 4096.0, 0.5, 0.02);
    // Neighbouring keys of either kind give other values.
    EXPECT_NE(kv::keyedVisualRandom(600, 18), before);
    EXPECT_NE(kv::keyedVisualRandom(601, 17), before);
    // Swapping the keys must matter too, so they cannot simply be added or xored together.
    EXPECT_NE(kv::keyedVisualRandom(17, 600), before);
}

// Integer arithmetic only: every compiler and level gives these values.
TEST(VisualRandom, KeyedValuesDigest)
{
    Fnv1a64 digest;
    for (uint32_t a = 0; a < 64; ++a) {
        for (uint32_t b = 0; b < 64; ++b) {
            digest.addInt32(static_cast<int32_t>(kv::keyedVisualRandom(a * 977u, b * 131u) * 16384.0f));
        }
    }
    EXPECT_EQ(digest.value(), 13381151907298117680ull);
}

} // namespace
