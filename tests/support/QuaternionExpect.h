#pragma once

// A drawn orientation (x, y, z, w) compared part by part, to float noise.

#include <gtest/gtest.h>

namespace battletest {

inline void expectQuat(const float q[4], float x, float y, float z, float w)
{
    EXPECT_NEAR(q[0], x, 1e-6f);
    EXPECT_NEAR(q[1], y, 1e-6f);
    EXPECT_NEAR(q[2], z, 1e-6f);
    EXPECT_NEAR(q[3], w, 1e-6f);
}

} // namespace battletest
