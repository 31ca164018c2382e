#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/collision/b2TimeOfImpact.h"

#include "support/physics/FixedTestUtil.h"
#include "support/physics/ShapeTestUtil.h"
#include "support/physics/PhysicsDigest.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace physics_test;

namespace {

b2PolygonShape boxRaw(int32_t hx, int32_t hy)
{
    b2PolygonShape p;
    p.SetAsBox(raw(hx), raw(hy));
    return p;
}

b2Sweep still(b2Vec2 c, b2Fixed angle = b2Fixed())
{
    b2Sweep s;
    s.c0 = c;
    s.c = c;
    s.a0 = angle;
    s.a = angle;
    return s;
}

b2Sweep moving(b2Vec2 from, b2Vec2 to, b2Fixed a0 = b2Fixed(), b2Fixed a = b2Fixed())
{
    b2Sweep s;
    s.c0 = from;
    s.c = to;
    s.a0 = a0;
    s.a = a;
    return s;
}

b2TOIOutput timeOfImpact(const b2Shape& a, const b2Sweep& sweepA, const b2Shape& b, const b2Sweep& sweepB,
                         b2Fixed tMax = fx(1))
{
    b2TOIInput in;
    in.proxyA.Set(&a, 0);
    in.proxyB.Set(&b, 0);
    in.sweepA = sweepA;
    in.sweepB = sweepB;
    in.tMax = tMax;
    b2TOIOutput out;
    b2TimeOfImpact(&out, &in);
    return out;
}

// Core distance of the two shapes at time t of their sweeps.
b2Fixed coreDistanceAt(const b2Shape& a, const b2Sweep& sweepA, const b2Shape& b, const b2Sweep& sweepB,
                       b2Fixed t)
{
    b2DistanceInput in;
    in.proxyA.Set(&a, 0);
    in.proxyB.Set(&b, 0);
    sweepA.GetTransform(&in.transformA, t);
    sweepB.GetTransform(&in.transformB, t);
    in.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    return out.distance;
}

}  // namespace

TEST(PhysicsTimeOfImpact, CirclesMovingApartAreSeparated)
{
    const b2CircleShape c = circle(0.5);
    const b2TOIOutput out =
        timeOfImpact(c, still(vec(0, 0)), c, moving(vec(2, 0), vec(3, 0)), fx(0.75));
    EXPECT_EQ(out.state, b2TOIOutput::e_separated);
    EXPECT_EQ(out.t, fx(0.75));
}

TEST(PhysicsTimeOfImpact, OverlappingCoresAtTheStart)
{
    const b2PolygonShape box = boxRaw(65536, 65536);
    const b2TOIOutput out = timeOfImpact(box, still(vec(0, 0)), box, moving(vec(1, 0), vec(5, 0)));
    EXPECT_EQ(out.state, b2TOIOutput::e_overlapped);
    EXPECT_EQ(out.t.raw(), 0);
}

TEST(PhysicsTimeOfImpact, AlreadyTouchingAtTheStart)
{
    // Cores 300 raw apart: below the polygon target 329 + 81.
    const b2PolygonShape box = boxRaw(65536, 65536);
    const b2TOIOutput out =
        timeOfImpact(box, still(vec(0, 0)), box, moving(vecRaw(2 * 65536 + 300, 0), vec(5, 0)));
    EXPECT_EQ(out.state, b2TOIOutput::e_touching);
    EXPECT_EQ(out.t.raw(), 0);
}

TEST(PhysicsTimeOfImpact, TargetDistanceDependsOnTheSkins)
{
    struct Case
    {
        const char* name;
        b2Fixed radius;  // of each of the two circles
        int32_t target;
    };
    const Case cases[] = {
        // Two polygon skins (1310 in all): 1310 - 981.
        {"polygon skins", raw(655), 329},
        // Small skins: the floor b2_linearSlop.
        {"thin skins", raw(100), 327},
        {"circles of radius 0.5", fx(0.5), 65536 - 981},
    };
    for (const Case& k : cases)
    {
        b2CircleShape c;
        c.m_radius = k.radius;
        const b2Sweep sweepA = still(vec(0, 0));
        const b2Sweep sweepB = moving(vec(4, 0), vec(-4, 0));
        const b2TOIOutput out = timeOfImpact(c, sweepA, c, sweepB);
        ASSERT_EQ(out.state, b2TOIOutput::e_touching) << k.name;
        // The search stops within the tolerance of 81 raw around the target.
        const b2Fixed d = coreDistanceAt(c, sweepA, c, sweepB, out.t);
        EXPECT_GE(d.raw(), k.target - 81) << k.name;
        EXPECT_LT(d.raw(), k.target + 81) << k.name;
    }
}

TEST(PhysicsTimeOfImpact, BoxesApproachingHeadOn)
{
    const b2PolygonShape box = boxRaw(65536, 65536);
    const b2Sweep sweepA = still(vec(0, 0));
    const b2Sweep sweepB = moving(vec(5, 0), vec(1, 0));
    const b2TOIOutput out = timeOfImpact(box, sweepA, box, sweepB);
    ASSERT_EQ(out.state, b2TOIOutput::e_touching);
    // Gap 3 - 4t reaches 329 raw at t = 0.7487.
    EXPECT_NEAR(out.t.raw(), 49070, 40);
    const b2Fixed d = coreDistanceAt(box, sweepA, box, sweepB, out.t);
    EXPECT_GT(d.raw(), 329 - 81);
    EXPECT_LT(d.raw(), 329 + 81);
}

TEST(PhysicsTimeOfImpact, SweepAnglesAreShiftedByAboutAThirdOfPi)
{
    // A long thin stick drops onto a wide box with a0 = a = 1 radian. The
    // search works on angles shifted by 68629 raw (about a0 · π/3), so the
    // stick is nearly level (-3093 raw) rather than steep, and meets the box
    // much later than a stick at 1 radian would (t near 0.196).
    const b2PolygonShape ground = boxRaw(5 * 65536, 32768);
    const b2PolygonShape stick = boxRaw(2 * 65536, 3277);
    const b2TOIOutput out = timeOfImpact(ground, still(vec(0, 0)), stick,
                                         moving(vec(0, 3), vec(0, -1), fx(1), fx(1)));
    ASSERT_EQ(out.state, b2TOIOutput::e_touching);
    // Lowest corner 2 sin(0.0472) + 0.05 cos(0.0472) = 0.1443 below the centre:
    // the centre reaches 0.5 + 0.1443 + 329 raw at t = 0.5877.
    EXPECT_NEAR(out.t.raw(), 38515, 200);
}

TEST(PhysicsTimeOfImpact, StuckRootSearchEndsFailed)
{
    // Found by a random search: the secant step's product of two tiny raw
    // differences rounds to -1, so the root search cycles between the same
    // times and never reaches the tolerance. Each of the 20 outer iterations
    // makes 8 push-back passes; the result is e_failed at the last safe t1.
    const b2PolygonShape a = boxRaw(103694, 103108);
    const b2PolygonShape b = boxRaw(32462, 14321);
    const b2Sweep sweepA = still(vecRaw(-34862, -2337), raw(-62996));
    const b2Sweep sweepB = moving(vecRaw(272501, -56615), vecRaw(-129389, -194510), raw(110279), raw(126765));

    const int32_t toiIters = b2_toiIters;
    const int32_t rootIters = b2_toiRootIters;
    const int32_t calls = b2_toiCalls;
    b2_toiMaxRootIters = 0;

    const b2TOIOutput out = timeOfImpact(a, sweepA, b, sweepB);
    EXPECT_EQ(out.state, b2TOIOutput::e_failed);
    EXPECT_EQ(out.t.raw(), 26983);

    EXPECT_EQ(b2_toiCalls, calls + 1);
    EXPECT_EQ(b2_toiIters, toiIters + 20);
    EXPECT_EQ(b2_toiMaxRootIters, 50);
    // First pass 2 + 2; then 19 passes of 4 + 7 × 50 root evaluations.
    EXPECT_EQ(b2_toiRootIters, rootIters + 4 + 19 * (4 + 7 * 50));
}

TEST(PhysicsTimeOfImpact, SeparationFunctionAxes)
{
    const b2PolygonShape a = boxRaw(65536, 65536);
    const b2PolygonShape b = boxRaw(65536, 65536);
    b2DistanceProxy proxyA, proxyB;
    proxyA.Set(&a, 0);
    proxyB.Set(&b, 0);
    const b2Sweep sweepA = still(vec(0, 0));
    const b2Sweep sweepB = moving(vec(3, 0), vec(1, 0));

    b2SimplexCache cache{};
    b2SeparationFunction fcn;

    // Sweep transforms use b2Rot::Set(0), whose cosine is 65533 raw, so the
    // separations below are a few raw units off the round values.
    const int32_t slack = 10;

    // One point each: the axis between them.
    cache.count = 1;
    cache.indexA[0] = 1;  // (1, -1)
    cache.indexB[0] = 0;  // (-1, -1) + (3, 0)
    EXPECT_NEAR(fcn.Initialize(&cache, &proxyA, sweepA, &proxyB, sweepB, b2Fixed()).raw(), 65536, slack);
    EXPECT_EQ(fcn.m_type, b2SeparationFunction::e_points);
    EXPECT_EQ(fcn.m_axis, vec(1, 0));

    int32_t indexA = 0, indexB = 0;
    const b2Fixed s = fcn.FindMinSeparation(&indexA, &indexB, fx(0.5));
    EXPECT_NEAR(s.raw(), 0, slack);
    EXPECT_EQ(indexA, 1);  // first of the two right-hand vertices
    EXPECT_EQ(indexB, 0);
    EXPECT_NEAR(fcn.Evaluate(indexA, indexB, fx(0.25)).raw(), 32768, slack);

    // Two points on B, one on A: B's left face (flipped to face A).
    cache.count = 2;
    cache.indexA[0] = cache.indexA[1] = 1;
    cache.indexB[0] = 3;
    cache.indexB[1] = 0;
    EXPECT_NEAR(fcn.Initialize(&cache, &proxyA, sweepA, &proxyB, sweepB, b2Fixed()).raw(), 65536, slack);
    EXPECT_EQ(fcn.m_type, b2SeparationFunction::e_faceB);
    EXPECT_EQ(fcn.m_axis, vec(-1, 0));
    EXPECT_EQ(fcn.m_localPoint, vec(-1, 0));
    EXPECT_NEAR(fcn.FindMinSeparation(&indexA, &indexB, fx(1)).raw(), -65536, slack);
    EXPECT_EQ(indexB, -1);
    EXPECT_EQ(indexA, 1);

    // Two points on A: A's right face.
    cache.indexA[0] = 1;
    cache.indexA[1] = 2;
    cache.indexB[0] = cache.indexB[1] = 0;
    EXPECT_NEAR(fcn.Initialize(&cache, &proxyA, sweepA, &proxyB, sweepB, b2Fixed()).raw(), 65536, slack);
    EXPECT_EQ(fcn.m_type, b2SeparationFunction::e_faceA);
    EXPECT_EQ(fcn.m_axis, vec(1, 0));
    EXPECT_EQ(fcn.m_localPoint, vec(1, 0));
    EXPECT_NEAR(fcn.FindMinSeparation(&indexA, &indexB, fx(0.5)).raw(), 0, slack);
    EXPECT_EQ(indexA, -1);
    EXPECT_EQ(indexB, 0);
}
