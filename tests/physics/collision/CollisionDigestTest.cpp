// Pins one digest over many shape queries, manifolds, distances and times of
// impact on random (but seeded) geometry. Client and server must agree on
// every bit, so the value must not move with the compiler or the
// optimisation level; any change in rounding or operand order shows here.

#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/b2Collision.h"
#include "physics/collision/b2Distance.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/common/b2StateStream.h"
#include "physics/collision/b2TimeOfImpact.h"

#include "support/physics/FixedTestUtil.h"
#include "support/physics/PhysicsDigest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace physics_test;

namespace {

struct ShapeScene
{
    b2CircleShape circle;
    b2PolygonShape box;
    b2PolygonShape hull;
    b2EdgeShape edge;
    b2ChainShape chain;
};

// Each draw comes from the one shared generator, so the order of these statements is part of the
// pinned value. Adding, dropping or swapping a draw shifts everything drawn after it in this round
// and in all later rounds.
void makeScene(Rng& rng, ShapeScene* s)
{
    s->circle.m_radius = rng.fixedIn(0.05, 1.5);
    s->circle.m_p = rng.vecIn(-0.5, 0.5);

    // One draw per statement: compilers evaluate function arguments in
    // different orders.
    const b2Fixed hx = rng.fixedIn(0.05, 2.0);
    s->box.SetAsBox(hx, rng.fixedIn(0.05, 2.0));

    // Mostly ordinary hulls, some tiny enough for rounding to matter.
    b2Vec2 pts[9];
    // Counts of 1 and 2 cannot span a polygon, so what Set makes of such input is covered too.
    const int32_t count = rng.range(1, 9);
    // One of the four possible draws picks the tiny scale, which keeps all points inside a square
    // 0.12 wide.
    const double scale = rng.range(0, 3) == 0 ? 0.06 : 1.5;
    for (int32_t i = 0; i < count; ++i)
        pts[i] = rng.vecIn(-scale, scale);
    s->hull.Set(pts, count);

    const b2Vec2 v1 = rng.vecIn(-2, 2);
    const b2Vec2 v2 = rng.vecIn(-2, 2);
    s->edge.Set(v1, v2);
    // The neighbour vertices and flags have to follow Set, because Box2D's Set clears the flags.
    s->edge.m_vertex0 = rng.vecIn(-3, 3);
    s->edge.m_vertex3 = rng.vecIn(-3, 3);
    s->edge.m_hasVertex0 = rng.range(0, 1) == 1;
    s->edge.m_hasVertex3 = rng.range(0, 1) == 1;

    b2Vec2 path[5];
    for (int i = 0; i < 5; ++i)
    {
        // The jitter stays below half the spacing, so x strictly increases: vertex 0 lies in -2.4
        // to -1.6 and vertex 1 in -1.4 to -0.6. The path therefore cannot cross itself, and
        // neighbouring vertices are at least about 0.2 apart.
        const b2Fixed x = fx(i - 2) + rng.fixedIn(-0.4, 0.4);
        path[i] = b2Vec2(x, rng.fixedIn(-0.5, 0.5));
    }
    // Five vertices of an open chain give four child edges, which is what the round % 4 child
    // index in runShapesDigest relies on.
    s->chain.CreateChain(path, 5);
    s->chain.m_prevVertex = rng.vecIn(-3, 3);
    s->chain.m_nextVertex = rng.vecIn(-3, 3);
    s->chain.m_hasPrevVertex = rng.range(0, 1) == 1;
    s->chain.m_hasNextVertex = rng.range(0, 1) == 1;
}

b2Transform randomTransform(Rng& rng)
{
    const b2Vec2 p = rng.vecIn(-2, 2);
    // The range is 8 radians wide, more than a full turn, so every orientation can occur.
    return rotatedAt(p, rng.fixedIn(-4, 4));
}

// An empty manifold adds only its count, because the remaining fields mean nothing without points.
void addManifold(Digest& d, const b2Manifold& m)
{
    d.add(m.pointCount);
    if (m.pointCount <= 0)
        return;
    d.add(m.type);
    d.add(m.localNormal);
    d.add(m.localPoint);
    for (int32_t i = 0; i < m.pointCount; ++i)
    {
        d.add(m.points[i].localPoint);
        // Packs the four id bytes by shifting instead of reading the union's key, so the number
        // does not depend on byte order. For example indexA 2, indexB 1, typeA 1 and typeB 0 give
        // 2 + 256 + 65536 = 65794.
        d.add(static_cast<int32_t>(m.points[i].id.cf.indexA | m.points[i].id.cf.indexB << 8 |
                                      m.points[i].id.cf.typeA << 16 | m.points[i].id.cf.typeB << 24));
    }
}

void addWorldManifold(Digest& d, const b2Manifold& m, const b2Transform& xfA, b2Fixed rA,
                      const b2Transform& xfB, b2Fixed rB)
{
    if (m.pointCount <= 0)
        return;
    // wm starts unset and Initialize fills only as many slots as the manifold has points, hence
    // the early return above and the loop bound below.
    b2WorldManifold wm;
    wm.Initialize(&m, xfA, rA, xfB, rB);
    d.add(wm.normal);
    for (int32_t i = 0; i < m.pointCount; ++i)
    {
        d.add(wm.points[i]);
        d.add(wm.separations[i]);
    }
}

void addShapeQueries(Digest& d, Rng& rng, const b2Shape& shape, const b2Transform& xf)
{
    for (int32_t child = 0; child < shape.GetChildCount(); ++child)
    {
        b2AABB box;
        shape.ComputeAABB(&box, xf, child);
        d.add(box.lowerBound);
        d.add(box.upperBound);

        const b2Vec2 p = rng.vecIn(-3, 3);
        b2Fixed distance;
        b2Vec2 normal;
        shape.ComputeDistance(xf, p, &distance, &normal, child);
        d.add(distance);
        d.add(normal);
        d.add(shape.TestPoint(xf, p));

        // Several draws in one statement are fine here: a braced list is evaluated left to right,
        // unlike function arguments.
        const b2RayCastInput ray{rng.vecIn(-4, 4), rng.vecIn(-4, 4), rng.fixedIn(0.2, 1.0)};
        b2RayCastOutput out;
        const bool hit = shape.RayCast(&out, ray, xf, child);
        d.add(hit);
        // On a miss the output may not have been written, so only the hit flag is recorded.
        if (hit)
        {
            d.add(out.fraction);
            d.add(out.normal);
        }
    }

    b2MassData md;
    shape.ComputeMass(&md, rng.fixedIn(0.1, 3.0));
    d.add(md.mass);
    d.add(md.center);
    d.add(md.I);

    // A fixed starting value keeps the digest defined even if a shape leaves the centroid
    // unwritten, for instance when nothing is submerged.
    b2Vec2 c = vec(99, 99);
    b2Vec2 n = rng.vecIn(-1, 1);
    n.Normalize();
    d.add(shape.ComputeSubmergedArea(n, rng.fixedIn(-2, 2), xf, &c));
    d.add(c);

    uint8_t buf[256];
    b2StateStream stream(buf, sizeof buf);
    shape.Write(&stream);
    // Only the bytes written so far are added, because the rest of buf is uninitialised.
    for (int64_t i = 0; i < stream.GetPosition(); ++i)
        d.add(buf[i]);
}

void addDistance(Digest& d, const b2Shape& a, int32_t ia, const b2Transform& xfA, const b2Shape& b, int32_t ib,
                 const b2Transform& xfB)
{
    b2DistanceInput in;
    in.proxyA.Set(&a, ia);
    in.proxyB.Set(&b, ib);
    in.transformA = xfA;
    in.transformB = xfB;
    b2SimplexCache cache;
    // A zero count marks the cache as empty, so its other fields need no starting value.
    cache.count = 0;
    // The cache is kept between the two passes on purpose. The first starts cold and the second
    // starts from the simplex the first one stored, so both ways into the search are covered.
    for (const bool useRadii : {false, true})
    {
        in.useRadii = useRadii;
        b2DistanceOutput out;
        b2Distance(&out, &cache, &in);
        d.add(out.pointA);
        d.add(out.pointB);
        d.add(out.distance);
        d.add(out.iterations);
        d.add(cache.count);
        d.add(cache.metric);
    }
    d.add(b2TestOverlap(&a, ia, &b, ib, xfA, xfB));
}

b2Sweep randomSweep(Rng& rng, const b2Vec2& around)
{
    b2Sweep s;
    s.localCenter = rng.vecIn(-0.2, 0.2);
    s.c0 = around + rng.vecIn(-1, 1);
    s.c = around + rng.vecIn(-3, 3);
    s.a0 = rng.fixedIn(-3, 3);
    // The end angle is relative to the start angle, which limits the turn to 2 radians however a0
    // falls.
    s.a = s.a0 + rng.fixedIn(-2, 2);
    return s;
}

void addTimeOfImpact(Digest& d, Rng& rng, const b2Shape& a, const b2Shape& b)
{
    b2TOIInput in;
    in.proxyA.Set(&a, 0);
    in.proxyB.Set(&b, 0);
    in.sweepA = randomSweep(rng, b2Vec2());
    // The argument is drawn before randomSweep's body runs, so the order of draws is fixed even
    // though both use the generator.
    in.sweepB = randomSweep(rng, rng.vecIn(-4, 4));
    in.tMax = rng.fixedIn(0.25, 1.0);
    b2TOIOutput out;
    b2TimeOfImpact(&out, &in);
    d.add(out.state);
    d.add(out.t);
}

// Generator and digest are created afresh on each call, so two calls walk through identical input.
uint64_t runShapesDigest()
{
    Digest d;
    Rng rng(0x5EED5u);
    ShapeScene s1, s2;
    for (int round = 0; round < 300; ++round)
    {
        makeScene(rng, &s1);
        makeScene(rng, &s2);
        const b2Transform xfA = randomTransform(rng);
        // Keep the second body near the first so that many pairs touch.
        b2Transform xfB = randomTransform(rng);
        // Replaces the position randomTransform drew and keeps its rotation. The discarded draw
        // still advances the generator.
        xfB.p = xfA.p + rng.vecIn(-1.5, 1.5);

        const b2Shape* shapes[] = {&s1.circle, &s1.box, &s1.hull, &s1.edge, &s1.chain};
        for (const b2Shape* shape : shapes)
            addShapeQueries(d, rng, *shape, xfA);

        b2Manifold m{};
        b2CollideCircles(&m, &s1.circle, xfA, &s2.circle, xfB);
        addManifold(d, m);
        addWorldManifold(d, m, xfA, s1.circle.m_radius, xfB, s2.circle.m_radius);

        const b2PolygonShape* polys1[] = {&s1.box, &s1.hull};
        const b2PolygonShape* polys2[] = {&s2.box, &s2.hull};
        for (const b2PolygonShape* p : polys1)
        {
            // Cleared before each pair so that nothing left by the previous call can reach the
            // digest.
            m = b2Manifold{};
            b2CollidePolygonAndCircle(&m, p, xfA, &s2.circle, xfB);
            addManifold(d, m);
            addWorldManifold(d, m, xfA, p->m_radius, xfB, s2.circle.m_radius);
            for (const b2PolygonShape* q : polys2)
            {
                m = b2Manifold{};
                b2CollidePolygons(&m, p, xfA, q, xfB);
                addManifold(d, m);
                addWorldManifold(d, m, xfA, p->m_radius, xfB, q->m_radius);
            }
        }

        // The edge and every child of the chain against the second body.
        std::vector<b2EdgeShape> edges{s1.edge};
        // GetChildEdge yields a standalone edge with its chain neighbours filled in, so five edges
        // are tested in total.
        for (int32_t i = 0; i < s1.chain.GetChildCount(); ++i)
        {
            b2EdgeShape child;
            s1.chain.GetChildEdge(&child, i);
            edges.push_back(child);
        }
        for (const b2EdgeShape& e : edges)
        {
            m = b2Manifold{};
            b2CollideEdgeAndCircle(&m, &e, xfA, &s2.circle, xfB);
            addManifold(d, m);
            addWorldManifold(d, m, xfA, e.m_radius, xfB, s2.circle.m_radius);
            for (const b2PolygonShape* q : polys2)
            {
                m = b2Manifold{};
                b2CollideEdgeAndPolygon(&m, &e, xfA, q, xfB);
                addManifold(d, m);
                addWorldManifold(d, m, xfA, e.m_radius, xfB, q->m_radius);
            }
        }

        addDistance(d, s1.box, 0, xfA, s2.hull, 0, xfB);
        addDistance(d, s1.hull, 0, xfA, s2.circle, 0, xfB);
        // Cycles through the chain's children, so round 6 uses child 2.
        addDistance(d, s1.chain, round % 4, xfA, s2.box, 0, xfB);
        addDistance(d, s1.edge, 0, xfA, s2.hull, 0, xfB);

        addTimeOfImpact(d, rng, s1.box, s2.hull);
        addTimeOfImpact(d, rng, s1.hull, s2.circle);
        addTimeOfImpact(d, rng, s1.circle, s2.circle);
    }
    return d.value();
}

}  // namespace

TEST(PhysicsDigestShapes, PinnedOverShapeCollisionAndTimeOfImpactQueries)
{
    const uint64_t digest = runShapesDigest();
    // A failure prints the computed value in hex, the same form as the constant.
    EXPECT_EQ(digest, 0xc4f631b855762956ull) << std::hex << "digest 0x" << digest;
}

// Separates two causes of a moved digest: leftover state or uninitialised reads can fail here,
// while a consistent change in the arithmetic fails only the pinned test.
TEST(PhysicsDigestShapes, RepeatableWithinOneRun)
{
    EXPECT_EQ(runShapesDigest(), runShapesDigest());
}
