#include "foundation/util/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each curve from 10 to 20: its ends, and the values that show the clamping,
// extrapolation and overshoot of the curve family.
TEST(Easing, CurvesFromTheirEndsToTheirOvershoot)
{
    struct Case {
        int index;
        float t;
        float value;
    };
    const Case cases[] = {
        {0, 0.25f, 12.5f},  {0, 1.5f, 20.0f},          // linear clamps above 1
        {1, 0.5f, 12.5f},   {1, 2.0f, 20.0f},          // quadratic in clamps too
        {2, 0.5f, 17.5f},   {2, -0.5f, -2.5f},         // quadratic out: clamps above, not below
        {3, 0.25f, 11.25f}, {3, 0.75f, 18.75f},
        {4, 1.1f, 24.641f},                            // quartic in extrapolates
        {5, 0.5f, 19.375f}, {6, 0.25f, 10.3125f}, {6, 0.75f, 19.6875f},
        {7, 0.0f, 10.0f + 10.0f / 1024.0f},            // exponential in misses its start
        {8, 1.0f, 20.0f - 10.0f / 1024.0f},            // and out its end
        {9, 0.5f, 15.0f},
        {10, 1.0f, 20.0f},  {11, 1.0f, 20.0f},          {12, 0.5f, 15.0f},
        {13, 0.0f, 10.0f},  {13, 1.0f, 20.0f},          // elastic curves hit both ends exactly
        {14, 0.0f, 10.0f},  {14, 1.0f, 20.0f},          {15, 0.0f, 10.0f}, {15, 1.0f, 20.0f},
        {16, 1.0f, 20.0f},  {17, 0.75f, 20.641f},       // back out overshoots
        {18, 0.0f, 10.0f},  {18, 1.0f, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(kv::easingFunctions[c.index](c.t, 10.0f, 20.0f, 0.3f), c.value, 2e-3f);
    }
    EXPECT_EQ(kv::easingFunctions[kv::EASING_COUNT], nullptr);
    // An index outside the table (a stray byte of a file) eases linearly.
    EXPECT_EQ(kv::easingFunction(200)(0.25f, 10.0f, 20.0f, 0.3f), 12.5f);
    EXPECT_EQ(kv::easingFunction(-1), kv::easingFunctions[0]);
}

TEST(Easing, ElasticOutSettlesAroundItsEnd)
{
    float previous = 100.0f;
    for (float t = 0.1f; t < 1.0f; t += 0.3f) {
        const float swing = std::fabs(kv::easingFunctions[14](t, 10.0f, 20.0f, 0.3f) - 20.0f);
        EXPECT_LT(swing, previous);
        previous = swing;
    }
    EXPECT_EQ(kv::easeOutQuad(0.5f), 0.75f);
    EXPECT_EQ(kv::easeOutQuad(3.0f), 1.0f);
}

} // namespace

namespace {

// The in-out curves on both halves, worked from their formulas: back in-out
// (overshoot 1.70158 x 1.525) dips below its start and above its end;
// elastic in-out (period 0.45) swings by c/2 x 2^-5 x sin(130 degrees).
TEST(Easing, InOutCurvesOnBothHalves)
{
    struct Case {
        int index;
        float t;
        float value;
    };
    const Case cases[] = {
        {18, 0.25f, 9.003182f},  {18, 0.75f, 20.996818f}, {18, 0.5f, 15.0f},
        {15, 0.25f, 10.119694f}, {15, 0.75f, 19.880306f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(kv::easingFunctions[c.index](c.t, 10.0f, 20.0f, 0.3f), c.value, 1e-4f);
    }
}

} // namespace
