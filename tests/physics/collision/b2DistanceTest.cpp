#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/b2Distance.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"

#include "support/physics/FixedTestUtil.h"
#include "support/physics/ShapeTestUtil.h"
#include "support/physics/PhysicsDigest.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace physics_test;

namespace {

b2DistanceInput distanceInput(const b2Shape& a, const b2Transform& xfA, const b2Shape& b, const b2Transform& xfB,
                              bool useRadii)
{
    b2DistanceInput in;
    in.proxyA.Set(&a, 0);
    in.proxyB.Set(&b, 0);
    in.transformA = xfA;
    in.transformB = xfB;
    in.useRadii = useRadii;
    return in;
}

b2DistanceOutput distance(const b2Shape& a, const b2Transform& xfA, const b2Shape& b, const b2Transform& xfB,
                          bool useRadii, b2SimplexCache* cache = nullptr)
{
    const b2DistanceInput in = distanceInput(a, xfA, b, xfB, useRadii);
    b2SimplexCache local;
    local.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, cache ? cache : &local, &in);
    return out;
}

}  // namespace

TEST(PhysicsDistance, ProxiesOfEveryKind)
{
    b2DistanceProxy proxy;

    const b2CircleShape c = circle(0.5, vec(1, 2));
    proxy.Set(&c, 0);
    EXPECT_EQ(proxy.GetVertexCount(), 1);
    EXPECT_EQ(proxy.GetVertex(0), vec(1, 2));
    EXPECT_EQ(proxy.m_radius, fx(0.5));

    const b2PolygonShape p = box(1, 1);
    proxy.Set(&p, 0);
    EXPECT_EQ(proxy.GetVertexCount(), 4);
    EXPECT_EQ(proxy.m_radius.raw(), 655);
    // Vertices 1 and 2 tie along +x: the first wins.
    EXPECT_EQ(proxy.GetSupport(vec(1, 0)), 1);
    EXPECT_EQ(proxy.GetSupportVertex(vec(-1, 0.5)), vec(-1, 1));

    b2EdgeShape e;
    e.Set(vec(0, 0), vec(3, 0));
    proxy.Set(&e, 0);
    EXPECT_EQ(proxy.GetVertexCount(), 2);
    EXPECT_EQ(proxy.GetVertex(1), vec(3, 0));

    const b2Vec2 path[] = {vec(0, 0), vec(1, 0), vec(1, 1)};
    b2ChainShape chain;
    chain.CreateChain(path, 3);
    proxy.Set(&chain, 1);
    EXPECT_EQ(proxy.GetVertexCount(), 2);
    EXPECT_EQ(proxy.GetVertex(0), vec(1, 0));
    EXPECT_EQ(proxy.GetVertex(1), vec(1, 1));
    // The child after the last vertex closes the loop.
    proxy.Set(&chain, 2);
    EXPECT_EQ(proxy.GetVertex(0), vec(1, 1));
    EXPECT_EQ(proxy.GetVertex(1), vec(0, 0));

    // A copy reads its own buffer, not the source's.
    b2DistanceProxy copy = proxy;
    proxy.m_buffer[0] = vec(9, 9);
    EXPECT_EQ(copy.GetVertex(0), vec(1, 1));
}

TEST(PhysicsDistance, CoincidentCirclesMeetAtTheMidpoint)
{
    const b2CircleShape c = circle(0.5, vec(0.25, 0));
    const b2DistanceOutput out = distance(c, identityAt(vec(1, 1)), c, identityAt(vec(1, 1)), true);
    EXPECT_EQ(out.distance.raw(), 0);
    EXPECT_EQ(out.pointA, vec(1.25, 1));
    EXPECT_EQ(out.pointB, vec(1.25, 1));
}

TEST(PhysicsDistance, CirclesWithAndWithoutRadii)
{
    const b2CircleShape a = circle(0.5);
    const b2CircleShape b = circle(0.25);

    b2DistanceOutput out = distance(a, identity(), b, identityAt(vec(2, 0)), false);
    EXPECT_EQ(out.distance, fx(2));
    EXPECT_EQ(out.pointA, vec(0, 0));
    EXPECT_EQ(out.pointB, vec(2, 0));

    out = distance(a, identity(), b, identityAt(vec(2, 0)), true);
    EXPECT_EQ(out.distance, fx(1.25));
    EXPECT_EQ(out.pointA, vec(0.5, 0));
    EXPECT_EQ(out.pointB, vec(1.75, 0));

    // Skins overlapping: distance 0, both points halfway between the centres.
    out = distance(a, identity(), b, identityAt(vec(0.5, 0)), true);
    EXPECT_EQ(out.distance.raw(), 0);
    EXPECT_EQ(out.pointA, vec(0.25, 0));
    EXPECT_EQ(out.pointB, vec(0.25, 0));
}

TEST(PhysicsDistance, BoxesCornerToCornerAndOverlapping)
{
    const b2PolygonShape a = box(1, 1);
    const b2PolygonShape b = box(1, 1);
    b2SimplexCache cache;
    cache.count = 0;

    b2DistanceOutput out = distance(a, identity(), b, identityAt(vec(3, 3)), false, &cache);
    EXPECT_EQ(out.distance.raw(), 92681);  // sqrt(2)
    EXPECT_EQ(out.pointA, vec(1, 1));
    EXPECT_EQ(out.pointB, vec(2, 2));
    EXPECT_EQ(cache.count, 1);
    EXPECT_EQ(cache.indexA[0], 2);
    EXPECT_EQ(cache.indexB[0], 0);

    // A warm cache gives the same answer without new support points.
    const b2DistanceOutput again = distance(a, identity(), b, identityAt(vec(3, 3)), false, &cache);
    EXPECT_EQ(again.distance, out.distance);
    EXPECT_EQ(again.pointA, out.pointA);
    EXPECT_EQ(again.iterations, 1);

    // Overlapping cores: the simplex encloses the origin.
    out = distance(a, identity(), b, identityAt(vec(0.5, 0.25)), false, &cache);
    EXPECT_EQ(out.distance.raw(), 0);
    EXPECT_EQ(out.pointA, out.pointB);
    EXPECT_EQ(cache.count, 3);
}

// A search cut short answers with the simplex it last solved: shapes apart
// are never reported touching, the distance never undershoots the full
// search's, and once the cut is past the passes needed nothing differs.
TEST(PhysicsDistance, SearchCutShortAnswersWithTheLastSolvedSimplex)
{
    b2PolygonShape hull;
    const b2Vec2 hullPoints[] = {vec(-0.4, -0.3), vec(0.5, -0.2), vec(0.6, 0.3), vec(0.1, 0.55), vec(-0.5, 0.2)};
    hull.Set(hullPoints, 5);
    const b2PolygonShape boxA = box(1, 0.5);
    const struct
    {
        b2Vec2 at;
        int32_t turn;
    } poses[] = {{vec(3, 0.5), 0}, {vec(-2.5, 1.5), 9001}, {vec(0.5, -2.75), -20000}, {vec(2.25, 2.0), 40000}};

    int32_t cut = 0;
    for (const auto& pose : poses)
    {
        const b2Transform xfB = rotatedAt(pose.at, raw(pose.turn));
        const b2DistanceInput in = distanceInput(boxA, identity(), hull, xfB, false);
        const b2DistanceOutput full = distance(boxA, identity(), hull, xfB, false);
        ASSERT_GT(full.distance.raw(), 0);
        for (int32_t passes = 1; passes <= full.iterations + 1; ++passes)
        {
            SCOPED_TRACE(passes);
            b2SimplexCache cache;
            cache.count = 0;
            b2DistanceOutput out;
            b2DistanceWithPassLimit(&out, &cache, &in, passes);
            EXPECT_EQ(out.distance, b2Distance(out.pointA, out.pointB));
            EXPECT_GE(out.distance.raw(), full.distance.raw());
            EXPECT_LE(cache.count, 2);
            if (passes >= full.iterations)
            {
                EXPECT_EQ(out.distance, full.distance);
                EXPECT_EQ(out.pointA, full.pointA);
                EXPECT_EQ(out.pointB, full.pointB);
            }
            else
            {
                ++cut;
            }
        }
    }
    EXPECT_GT(cut, 3);
}

TEST(PhysicsDistance, CacheFromElsewhereIsIgnored)
{
    const b2PolygonShape a = box(1, 1);
    const b2CircleShape c = circle(0.5);
    const b2Transform xfB = identityAt(vec(3, 0.5));

    const b2DistanceOutput clean = distance(a, identity(), c, xfB, true);

    struct Case
    {
        const char* name;
        uint16_t count;
        uint8_t indexA;
        uint8_t indexB;
    };
    const Case cases[] = {
        {"count beyond three", 7, 0, 0},
        {"index past the circle's vertex", 1, 0, 1},
        {"index past the polygon's vertices", 1, 200, 0},
    };
    for (const Case& k : cases)
    {
        b2SimplexCache cache;
        cache.metric = fx(1);
        cache.count = k.count;
        for (int i = 0; i < 3; ++i)
        {
            cache.indexA[i] = k.indexA;
            cache.indexB[i] = k.indexB;
        }
        const b2DistanceOutput out = distance(a, identity(), c, xfB, true, &cache);
        EXPECT_EQ(out.distance, clean.distance) << k.name;
        EXPECT_EQ(out.pointA, clean.pointA) << k.name;
        EXPECT_EQ(out.pointB, clean.pointB) << k.name;
    }
}

TEST(PhysicsDistance, StatisticsCount)
{
    const b2CircleShape c = circle(0.5);
    const int32_t calls = b2_gjkCalls;
    const int32_t iters = b2_gjkIters;
    const b2PolygonShape p = box(1, 1);
    const b2DistanceOutput out = distance(p, identity(), c, identityAt(vec(4, 1)), false);
    EXPECT_EQ(b2_gjkCalls, calls + 1);
    EXPECT_EQ(b2_gjkIters, iters + out.iterations);
    EXPECT_GE(b2_gjkMaxIters, out.iterations);
    EXPECT_LE(out.iterations, 20);
}

// A point exactly on the line of a simplex edge (the two cross products
// equal) searches to the right of the edge, (e12.y, −e12.x): on the left and
// bottom faces that costs one more or one less support step than the left.
TEST(PhysicsDistance, TieOnTheSimplexEdgeSearchesToItsRight)
{
    const b2PolygonShape a = box(1, 1);
    const b2CircleShape p = circle(0);
    struct Case
    {
        b2Vec2 at;
        int32_t iterations;
        uint8_t indexA0, indexA1;
    };
    const Case cases[] = {
        {vec(1, 0.3), 3, 1, 2},  {vec(1, -0.5), 3, 1, 2}, {vec(-1, 0.25), 4, 0, 3},
        {vec(0.2, 1), 3, 3, 2},  {vec(-0.75, -1), 2, 0, 1},
    };
    for (const Case& c : cases)
    {
        b2SimplexCache cache;
        cache.count = 0;
        const b2DistanceOutput out = distance(a, identity(), p, identityAt(c.at), false, &cache);
        EXPECT_EQ(out.distance.raw(), 0);
        EXPECT_EQ(out.iterations, c.iterations) << c.at.x.raw() << "," << c.at.y.raw();
        ASSERT_EQ(cache.count, 2);
        EXPECT_EQ(cache.indexA[0], c.indexA0);
        EXPECT_EQ(cache.indexA[1], c.indexA1);
    }
}

// The verdict-only query must say exactly what the full query's distance
// says, on both sides of the skins and at the limit itself, with and without
// radii: shapes are walked across the touching distance in tiny steps, at
// several angles, so the weights of one-, two- and three-vertex simplices
// all decide some of the answers.
TEST(PhysicsDistance, VerdictOnlyQueryAgreesWithTheDistance)
{
    const b2PolygonShape boxA = box(0.5, 0.25);
    b2PolygonShape hull;
    const b2Vec2 hullPoints[] = {vec(-0.4, -0.3), vec(0.5, -0.2), vec(0.6, 0.3), vec(0.1, 0.55), vec(-0.5, 0.2)};
    hull.Set(hullPoints, 5);
    const b2CircleShape ball = circle(0.3);
    b2EdgeShape edge;
    edge.Set(vec(-2, 0), vec(2, 0.1));
    const b2Shape* shapesA[] = {&boxA, &edge, &ball};
    const b2Shape* shapesB[] = {&hull, &ball, &boxA};

    int32_t below = 0;
    int32_t notBelow = 0;
    for (const b2Shape* a : shapesA)
    {
        for (const b2Shape* b : shapesB)
        {
            for (int32_t turn = 0; turn < 7; ++turn)
            {
                const b2Transform xfA = rotatedAt(vec(0.1, -0.2), raw(turn * 9001));
                for (int32_t step = 0; step < 160; ++step)
                {
                    // From deep overlap to well apart, 1/100 of a unit a step.
                    const b2Transform xfB = rotatedAt(vec(0.03 * turn, -0.3 + 0.01 * step), raw(-turn * 7919));
                    for (const bool useRadii : {false, true})
                    {
                        const b2DistanceInput in = distanceInput(*a, xfA, *b, xfB, useRadii);
                        const b2Fixed d = distance(*a, xfA, *b, xfB, useRadii).distance;
                        for (const b2Fixed limit : {d, d + raw(1), raw(40), raw(0)})
                        {
                            const bool expected = d < limit;
                            ASSERT_EQ(b2DistanceBelow(&in, limit), expected)
                                << "turn " << turn << " step " << step << " radii " << useRadii << " limit "
                                << limit.raw() << " distance " << d.raw();
                            (expected ? below : notBelow) += 1;
                        }
                    }
                }
            }
        }
    }
    // Both verdicts turn up often.
    EXPECT_GT(below, 5000);
    EXPECT_GT(notBelow, 5000);

    // Skins whose sum sits right at the edges of the rule for the distance
    // between the cores: that distance, and it less the overlap distance.
    for (const int32_t gap : {2, 4, 6, 1310, 3000})
    {
        b2CircleShape p = circle(0);
        b2CircleShape q = circle(0);
        b2DistanceInput in;
        in.transformA = identity();
        in.transformB = identityAt(vecRaw(gap, 0));
        in.proxyA.Set(&p, 0);
        in.proxyB.Set(&q, 0);
        b2SimplexCache cache;
        cache.count = 0;
        b2DistanceOutput core;
        b2Distance(&core, &cache, &in);
        const int32_t d = core.distance.raw();
        for (const int32_t skins : {d - 41, d - 40, d - 39, d - 1, d, d + 1})
        {
            p.m_radius = raw(skins / 2);
            q.m_radius = raw(skins - skins / 2);
            in.proxyA.Set(&p, 0);
            in.proxyB.Set(&q, 0);
            in.useRadii = true;
            cache.count = 0;
            b2DistanceOutput out;
            b2Distance(&out, &cache, &in);
            EXPECT_EQ(b2DistanceBelow(&in, raw(40)), out.distance < raw(40)) << "gap " << gap << " skins " << skins;
        }
    }
}

// The metric rebuilt from a cache and the search's input is the one the
// search wrote, for simplices of two and three vertices, and a search that
// skips it leaves the cache otherwise the same.
TEST(PhysicsDistance, MetricRebuiltFromTheCacheIsTheOneWritten)
{
    b2PolygonShape hull;
    const b2Vec2 hullPoints[] = {vec(-0.4, -0.3), vec(0.5, -0.2), vec(0.6, 0.3), vec(0.1, 0.55), vec(-0.5, 0.2)};
    hull.Set(hullPoints, 5);
    const b2PolygonShape boxA = box(0.7, 0.2);
    b2EdgeShape edge;
    edge.Set(vec(-2, 0), vec(2, 0.1));
    const b2Shape* shapesA[] = {&boxA, &edge};
    int32_t counted[4] = {0, 0, 0, 0};
    for (const b2Shape* a : shapesA)
    {
        for (int32_t turn = 0; turn < 9; ++turn)
        {
            for (int32_t step = 0; step < 60; ++step)
            {
                b2DistanceInput in;
                in.proxyA.Set(a, 0);
                in.proxyB.Set(&hull, 0);
                in.transformA = rotatedAt(vec(0.1, -0.2), raw(turn * 7001));
                in.transformB = rotatedAt(vec(0.05 * turn - 0.2, -0.9 + 0.03 * step), raw(-turn * 5003));
                b2SimplexCache full;
                full.count = 0;
                b2DistanceOutput out;
                b2Distance(&out, &full, &in);
                b2SimplexCache skipped;
                skipped.count = 0;
                skipped.metric = raw(12345);
                b2DistanceOutput outSkipped;
                b2DistanceSkippingMetric(&outSkipped, &skipped, &in);
                ASSERT_EQ(outSkipped.distance, out.distance);
                ASSERT_EQ(outSkipped.pointA, out.pointA);
                ASSERT_EQ(skipped.count, full.count);
                EXPECT_EQ(skipped.metric, raw(12345));
                EXPECT_EQ(b2SimplexMetric(&skipped, &in), full.metric) << "turn " << turn << " step " << step;
                ++counted[full.count];
            }
        }
    }
    EXPECT_GT(counted[2], 50);
    EXPECT_GT(counted[3], 50);
}
