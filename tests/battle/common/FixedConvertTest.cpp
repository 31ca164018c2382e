#include "battle/common/FixedConvert.h"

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

} // namespace
