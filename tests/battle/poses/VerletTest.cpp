/*
 * Checks the position-based integrators behind tails and cloth. A point's speed is the gap between
 * its current and previous position, so the tests set both together when they want it at rest. A
 * step moves the points first and then lets the sticks pull their ends back towards the rest
 * length.
 */
#include "battle/poses/Verlet2D.h"
#include "battle/poses/Verlet3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Verlet2D, FreePointKeeps97PercentOfItsStep)
{
    kv::Verlet2D v;
    kv::Verlet2D::Point p;
    p.x = 1.0f;
    p.previousX = 0.0f;
    p.y = 2.0f;
    p.previousY = 2.5f;
    v.points.push_back(p);
    // Gravity is passed in but leaves no trace in the results: a point made with its defaults has
    // no share in it. In x the last step of 1 gives 1 + 0.97 = 1.97.
    v.step(0.0f, -9.81f, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(v.points[0].x, 1.97f);
    EXPECT_FLOAT_EQ(v.points[0].y, 2.0f - 0.5f * 0.97f);
    EXPECT_FLOAT_EQ(v.points[0].previousX, 1.0f);
}

TEST(Verlet2D, PendulumSticksAndCopy)
{
    kv::Verlet2D tail = kv::Verlet2D::createPendulum(0.7f, 3.0f, 1.0f);
    ASSERT_EQ(tail.points.size(), 2u);
    EXPECT_FLOAT_EQ(tail.points[1].y, 0.3f);
    EXPECT_FLOAT_EQ(tail.points[1].offsetY, -0.7f);
    EXPECT_FLOAT_EQ(tail.points[1].gravityFactor, 10.0f);
    // At its rest length with no gravity: nothing moves.
    tail.step(0.0f, 0.0f, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(tail.points[1].y, 0.3f);
    EXPECT_FLOAT_EQ(tail.points[0].y, 1.0f);
    // Stretched to 1.0: each end moves half of the 0.3 excess.
    tail.points[1].y = tail.points[1].previousY = 0.0f;
    tail.step(0.0f, 0.0f, 1.0f / 60.0f);
    // The upper point is not pinned by the step: it gives way by 0.15 just as the weight does.
    EXPECT_NEAR(tail.points[0].y, 0.85f, 1e-6f);
    EXPECT_NEAR(tail.points[1].y, 0.15f, 1e-6f);
    // Coinciding points are left alone.
    tail.points[1] = tail.points[0];
    // Both points now share position and previous position, so they move alike and the stick meets
    // a length of zero, where a division would give NaN.
    tail.points[1].gravityFactor = 0.0f;
    tail.step(0.0f, 0.0f, 1.0f / 60.0f);
    EXPECT_FALSE(std::isnan(tail.points[1].x));

    kv::Verlet2D copy;
    copy.points.resize(2);
    // Swapped ends and a wrong rest length, so the checks below pass only if the copy overwrites
    // the stick.
    copy.sticks.push_back({1, 0, 9.0f});
    const kv::Verlet2D source = kv::Verlet2D::createPendulum(2.0f, -1.0f, 0.0f);
    copy.copyFrom(source);
    EXPECT_FLOAT_EQ(copy.points[1].y, -2.0f);
    EXPECT_EQ(copy.sticks[0].a, 0);
    EXPECT_EQ(copy.sticks[0].b, 1);
    EXPECT_FLOAT_EQ(copy.sticks[0].rest, 2.0f);
}

TEST(Verlet3D, GravityJoinsTheAccelerationBeforeIntegration)
{
    kv::Verlet3D cloth;
    cloth.points.resize(2);
    cloth.points[0].gravityFactor = 0.0f;
    cloth.points[1].gravityFactor = 2.0f;
    cloth.points[1].position[0] = cloth.points[1].previous[0] = 1.0f;
    cloth.sticks.push_back({0, 1, 1.0f});
    cloth.step(0.0f, 0.0f, -3.0f, 0.5f);
    // Point 1 falls by 2 x 3 x 0.25 = 1.5 in z, then the stick pulls both ends together.
    const float dz = -1.5f;
    const float length = std::sqrt(1.0f + dz * dz);
    const float k = 1.0f - 1.0f / length;
    // The length is about 1.803 and k about 0.445, so each end moves 0.334 in z: point 1 ends near
    // -1.166 and point 0, which has no gravity of its own, near -0.334.
    EXPECT_NEAR(cloth.points[1].position[2], dz - dz * k * 0.5f, 1e-6f);
    EXPECT_NEAR(cloth.points[0].position[2], dz * k * 0.5f, 1e-6f);
    // Cleared after use, or the next step would add this gravity again.
    EXPECT_FLOAT_EQ(cloth.points[1].acceleration[2], 0.0f);
}

} // namespace
