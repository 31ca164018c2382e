/*
 * Holds float conversion to 16.16 fixed point and to whole ticks to exact results, including input
 * that does not fit. Outline rotation is checked twice, first for correct cosine and sine within a
 * tolerance, then by a hash over the raw bits of many results.
 */
#include "battle/common/FixedConvert.h"

#include "foundation/util/Fnv1a.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FixedConvert, TruncatesTowardZeroAndSaturates)
{
    struct Case {
        float in;
        int32_t fixed;
        int32_t ticks;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A float outside the int32_t range has no defined result in a plain cast, so the limits need
    // handling of their own, and NaN maps to 0. In 16.16, 32768.0 would be 2^31 and saturates,
    // while -32768.0 is exactly INT32_MIN.
    const Case cases[] = {
        {-0.5f, -32768, 0},
        {2.99999f, 196607, 2},
        {-2.99999f, -196607, -2},
        {1.0f, 65536, 1},
        {1.0f / 65536.0f * 0.75f, 0, 0},
        {40000.0f, INT32_MAX, 40000},
        {32768.0f, INT32_MAX, 32768},
        {-32768.0f, INT32_MIN, -32768},
        {-40000.0f, INT32_MIN, -40000},
        {3e9f, INT32_MAX, INT32_MAX},
        {inf, INT32_MAX, INT32_MAX},
        {-inf, INT32_MIN, INT32_MIN},
        {nan, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(kv::fixed(c.in), c.fixed);
        EXPECT_EQ(kv::tickCount(c.in), c.ticks);
    }
}

// Outline rotations feed bodies, so their bits must not depend on the build.
TEST(FixedConvert, OutlineRotationDigest)
{
    struct Turn {
        float angle, c, s;
    };
    // An infinite angle gives the identity rotation.
    for (const Turn& t : {Turn{0.0f, 1.0f, 0.0f}, Turn{1.5707964f, 0.0f, 1.0f}, Turn{3.1415927f, -1.0f, 0.0f},
                          Turn{-1.5707964f, 0.0f, -1.0f}, Turn{0.5235988f, 0.8660254f, 0.5f},
                          Turn{std::numeric_limits<float>::infinity(), 1.0f, 0.0f}}) {
        float c = 0.0f;
        float s = 0.0f;
        kv::outlineRotation(t.angle, c, s);
        EXPECT_NEAR(c, t.c, 1e-6f) << t.angle;
        EXPECT_NEAR(s, t.s, 1e-6f) << t.angle;
    }
    Fnv1a64 h;
    // 4001 angles cover about 27.4 radians each way, over four full turns, and a single changed
    // bit in c or s alters the digest.
    for (int k = -2000; k <= 2000; ++k) {
        float c = 0.0f;
        float s = 0.0f;
        kv::outlineRotation(static_cast<float>(k) * 0.0137f, c, s);
        const uint32_t bits[2] = {kv::floatBits(c), kv::floatBits(s)};
        h.addBytes(bits, sizeof(bits));
    }
    EXPECT_EQ(h.value(), 0x5f891c835fc7e040ull);
}

} // namespace
