#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/b2Collision.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"

#include "support/physics/FixedTestUtil.h"
#include "support/physics/ShapeTestUtil.h"
#include "support/physics/PhysicsDigest.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace physics_test;

namespace {

b2EdgeShape edge(b2Vec2 v1, b2Vec2 v2)
{
    b2EdgeShape e;
    e.Set(v1, v2);
    return e;
}

b2Manifold freshManifold()
{
    b2Manifold m{};
    m.pointCount = -1;  // every collide function must reset it
    return m;
}

b2ContactFeature feature(int indexA, int indexB, int typeA, int typeB)
{
    b2ContactFeature cf;
    cf.indexA = static_cast<uint8_t>(indexA);
    cf.indexB = static_cast<uint8_t>(indexB);
    cf.typeA = static_cast<uint8_t>(typeA);
    cf.typeB = static_cast<uint8_t>(typeB);
    return cf;
}

void expectFeature(const b2ContactID& id, const b2ContactFeature& cf)
{
    EXPECT_EQ(id.cf.indexA, cf.indexA);
    EXPECT_EQ(id.cf.indexB, cf.indexB);
    EXPECT_EQ(id.cf.typeA, cf.typeA);
    EXPECT_EQ(id.cf.typeB, cf.typeB);
}

// Largest separation of p2 from the faces of p1 (to document test set-ups).
b2Fixed maxSeparation(const b2PolygonShape& p1, const b2Transform& xf1, const b2PolygonShape& p2,
                      const b2Transform& xf2)
{
    const b2Transform xf = b2MulT(xf2, xf1);
    b2Fixed best = -b2_maxFloat;
    for (int i = 0; i < p1.m_count; ++i)
    {
        const b2Vec2 n = b2Mul(xf.q, p1.m_normals[i]);
        const b2Vec2 v1 = b2Mul(xf, p1.m_vertices[i]);
        b2Fixed si = b2_maxFloat;
        for (int j = 0; j < p2.m_count; ++j)
            si = b2Min(si, b2Dot(n, p2.m_vertices[j] - v1));
        best = b2Max(best, si);
    }
    return best;
}

constexpr int kVertex = b2ContactFeature::e_vertex;
constexpr int kFace = b2ContactFeature::e_face;

}  // namespace

TEST(PhysicsCollision, CirclesTouchAtExactlyTheSumOfRadii)
{
    const b2CircleShape a = circle(0.5, vec(0.25, 0));
    const b2CircleShape b = circle(0.5, vec(0, 0.25));
    struct Case
    {
        const char* name;
        b2Vec2 pB;
        int points;
    };
    const Case cases[] = {
        {"centres 1.0 apart", vec(1.25, -0.25), 1},
        {"one raw unit further", vecRaw(65536 + 16384 + 1, -16384), 0},
        {"overlapping", vec(0.75, -0.25), 1},
        {"same centre", vec(0.25, -0.25), 1},
    };
    for (const Case& k : cases)
    {
        b2Manifold m = freshManifold();
        b2CollideCircles(&m, &a, identity(), &b, identityAt(k.pB));
        ASSERT_EQ(m.pointCount, k.points) << k.name;
        if (k.points == 0)
            continue;
        EXPECT_EQ(m.type, b2Manifold::e_circles) << k.name;
        EXPECT_EQ(m.localPoint, a.m_p) << k.name;
        EXPECT_EQ(m.localNormal, b2Vec2()) << k.name;
        EXPECT_EQ(m.points[0].localPoint, b.m_p) << k.name;
        EXPECT_EQ(m.points[0].id.key, 0u) << k.name;
    }
}

TEST(PhysicsCollision, WorldManifoldOfCircles)
{
    const b2CircleShape a = circle(0.5);
    const b2CircleShape b = circle(0.5);
    b2Manifold m = freshManifold();
    b2CollideCircles(&m, &a, identity(), &b, identityAt(vec(0, 0.75)));
    ASSERT_EQ(m.pointCount, 1);

    b2WorldManifold wm;
    wm.Initialize(&m, identity(), a.m_radius, identityAt(vec(0, 0.75)), b.m_radius);
    EXPECT_EQ(wm.normal, vec(0, 1));
    EXPECT_EQ(wm.points[0], vec(0, 0.375));
    EXPECT_EQ(wm.separations[0], fx(-0.25));

    // Coincident centres keep the default normal (1, 0).
    b2CollideCircles(&m, &a, identity(), &b, identity());
    wm.Initialize(&m, identity(), a.m_radius, identity(), b.m_radius);
    EXPECT_EQ(wm.normal, vec(1, 0));
    EXPECT_EQ(wm.separations[0], fx(-1));

    // No points: nothing is written.
    m.pointCount = 0;
    wm.normal = vec(7, 7);
    wm.Initialize(&m, identity(), a.m_radius, identity(), b.m_radius);
    EXPECT_EQ(wm.normal, vec(7, 7));
}

TEST(PhysicsCollision, PolygonAndCircleRegions)
{
    const b2PolygonShape p = box(1, 1);
    const b2CircleShape c = circle(0.5, vec(0.25, 0));  // offset inside its body
    struct Case
    {
        const char* name;
        b2Vec2 circleBody;  // body position of the circle
        int points;
        b2Vec2 localNormal;
        b2Vec2 localPoint;
    };
    const Case cases[] = {
        // Centre exactly on the right face: separation 0 < b2_epsilon.
        {"centre on the face", vec(0.75, 0.25), 1, vec(1, 0), vec(1, 0)},
        {"centre inside", vec(0, 0), 1, vec(1, 0), vec(1, 0)},
        {"face region", vec(1.15, 0.5), 1, vec(1, 0), vec(1, 0)},
        {"face region, too far", vec(1.3, 0.5), 0, b2Vec2(), b2Vec2()},
        // (0.3, 0.3) normalised; the negative component rounds down.
        {"vertex region", vec(1.05, 1.3), 1, vecRaw(46342, 46342), vec(1, 1)},
        {"vertex region, too far", vec(1.15, 1.4), 0, b2Vec2(), b2Vec2()},
        {"lower vertex region", vec(1.05, -1.3), 1, vecRaw(46342, -46343), vec(1, -1)},
    };
    for (const Case& k : cases)
    {
        b2Manifold m = freshManifold();
        b2CollidePolygonAndCircle(&m, &p, identity(), &c, identityAt(k.circleBody));
        ASSERT_EQ(m.pointCount, k.points) << k.name;
        if (k.points == 0)
            continue;
        EXPECT_EQ(m.type, b2Manifold::e_faceA) << k.name;
        EXPECT_EQ(m.localNormal, k.localNormal) << k.name;
        EXPECT_EQ(m.localPoint, k.localPoint) << k.name;
        EXPECT_EQ(m.points[0].localPoint, c.m_p) << k.name;
        EXPECT_EQ(m.points[0].id.key, 0u) << k.name;
    }
}

TEST(PhysicsCollision, OverlappingBoxesGiveTwoClippedPoints)
{
    const b2PolygonShape a = box(1, 1);
    const b2PolygonShape b = box(1, 1);
    const b2Transform xfB = identityAt(vec(1.5, 0.25));

    b2Manifold m = freshManifold();
    b2CollidePolygons(&m, &a, identity(), &b, xfB);
    ASSERT_EQ(m.pointCount, 2);
    // Equal separations keep A as the reference.
    EXPECT_EQ(m.type, b2Manifold::e_faceA);
    EXPECT_EQ(m.localNormal, vec(1, 0));
    EXPECT_EQ(m.localPoint, vec(1, 0));

    // B's lower-left vertex survives; the other point is where B's left face
    // crosses the upper side plane of A's face (pushed out by both skins).
    EXPECT_EQ(m.points[0].localPoint, vec(-1, -1));
    expectFeature(m.points[0].id, feature(1, 0, kFace, kVertex));
    EXPECT_EQ(m.points[1].localPoint, vecRaw(-65536, 49152 + 1310));
    expectFeature(m.points[1].id, feature(2, 3, kVertex, kFace));

    b2WorldManifold wm;
    wm.Initialize(&m, identity(), a.m_radius, xfB, b.m_radius);
    EXPECT_EQ(wm.normal, vec(1, 0));
    EXPECT_EQ(wm.separations[0].raw(), -32768 - 1310);
    EXPECT_EQ(wm.separations[1].raw(), -32768 - 1310);
}

TEST(PhysicsCollision, BoxesApartBySkinDistance)
{
    const b2PolygonShape a = box(1, 1);
    const b2PolygonShape b = box(1, 1);
    struct Case
    {
        int32_t gap;  // raw units between the cores
        int points;
    };
    const Case cases[] = {{1310, 2}, {1311, 0}, {-100, 2}, {0, 2}};
    for (const Case& k : cases)
    {
        b2Manifold m = freshManifold();
        b2CollidePolygons(&m, &a, identity(), &b, identityAt(vecRaw(2 * 65536 + k.gap, 0)));
        EXPECT_EQ(m.pointCount, k.points) << k.gap;
    }
}

TEST(PhysicsCollision, TiedFacesKeepTheEarlierFace)
{
    // Equal squares placed so that two or four faces of A are equally good
    // axes: the first of them in face order is the reference.
    const b2PolygonShape a = box(1, 1);
    const b2PolygonShape b = box(1, 1);
    struct Case
    {
        double dx, dy;
        b2Vec2 facePoint;  // midpoint of A's reference face
    };
    const Case cases[] = {
        {0, 0, vec(0, -1)},        // all four faces tie
        {1.5, 1.5, vec(1, 0)},     // right and top
        {-1.5, -1.5, vec(0, -1)},  // bottom and left
        {-1.5, 1.5, vec(0, 1)},    // top and left
    };
    for (const Case& k : cases)
    {
        b2Manifold m = freshManifold();
        b2CollidePolygons(&m, &a, identity(), &b, identityAt(vec(k.dx, k.dy)));
        ASSERT_GT(m.pointCount, 0) << k.dx << "," << k.dy;
        EXPECT_EQ(m.type, b2Manifold::e_faceA) << k.dx << "," << k.dy;
        EXPECT_EQ(m.localPoint, k.facePoint) << k.dx << "," << k.dy;
    }
}

TEST(PhysicsCollision, ReferenceFaceFlipsOnlyBeyondTheTolerance)
{
    // A slightly turned flat box against an upright square: B's face is the
    // better axis by 32 raw units at dx = 0 and by 33 at dx = -1.
    const b2PolygonShape a = box(1, 0.25);
    const b2PolygonShape b = box(1, 1);
    const b2Transform xfB = identity();

    struct Case
    {
        int32_t dx;
        int32_t difference;
        b2Manifold::Type type;
    };
    const Case cases[] = {{0, 32, b2Manifold::e_faceA}, {-1, 33, b2Manifold::e_faceB}};
    for (const Case& k : cases)
    {
        const b2Transform xfA = rotatedAt(vecRaw(2 * 65536 + k.dx, 0), raw(58));
        const b2Fixed sepA = maxSeparation(a, xfA, b, xfB);
        const b2Fixed sepB = maxSeparation(b, xfB, a, xfA);
        ASSERT_EQ(sepB.raw() - sepA.raw(), k.difference);

        b2Manifold m = freshManifold();
        b2CollidePolygons(&m, &a, xfA, &b, xfB);
        EXPECT_EQ(m.pointCount, 2) << k.dx;
        EXPECT_EQ(m.type, k.type) << k.dx;

        if (k.type == b2Manifold::e_faceB)
        {
            // Features stay ordered A then B after the swap.
            for (int i = 0; i < m.pointCount; ++i)
            {
                const b2ContactFeature& cf = m.points[i].id.cf;
                EXPECT_TRUE((cf.typeA == kVertex && cf.typeB == kFace) ||
                            (cf.typeA == kFace && cf.typeB == kVertex));
            }
            // The world normal still points from A to B.
            b2WorldManifold wm;
            wm.Initialize(&m, xfA, a.m_radius, xfB, b.m_radius);
            EXPECT_LT(wm.normal.x.raw(), -60000);
        }
    }
}

TEST(PhysicsCollision, ClipSegmentToLine)
{
    b2ClipVertex in[2];
    in[0].v = vec(0, 0);
    in[0].id.cf = feature(1, 2, kFace, kVertex);
    in[1].v = vec(1, 0);
    in[1].id.cf = feature(1, 3, kFace, kVertex);
    b2ClipVertex out[2];

    // A distance of exactly 0 keeps the vertex and adds no crossing point.
    ASSERT_EQ(b2ClipSegmentToLine(out, in, vec(1, 0), b2Fixed(), 5), 1);
    EXPECT_EQ(out[0].v, vec(0, 0));
    expectFeature(out[0].id, feature(1, 2, kFace, kVertex));

    // Crossing in the middle: the kept vertex, then the crossing point.
    ASSERT_EQ(b2ClipSegmentToLine(out, in, vec(1, 0), fx(0.25), 5), 2);
    EXPECT_EQ(out[0].v, vec(0, 0));
    EXPECT_EQ(out[1].v, vec(0.25, 0));
    expectFeature(out[1].id, feature(5, 2, kVertex, kFace));

    // Both kept, both dropped.
    EXPECT_EQ(b2ClipSegmentToLine(out, in, vec(1, 0), fx(2), 5), 2);
    EXPECT_EQ(b2ClipSegmentToLine(out, in, vec(1, 0), fx(-1), 5), 0);

    // Huge opposite distances wrap the product; both on the inner side must
    // still give two points, never three.
    in[0].v = vec(-300, 0);
    in[1].v = vec(-200, 0);
    EXPECT_EQ(b2ClipSegmentToLine(out, in, vec(1, 0), b2Fixed(), 0), 2);
}

TEST(PhysicsCollision, EdgeAndCircleRegions)
{
    const b2EdgeShape plain = edge(vec(0, 0), vec(2, 0));
    const b2CircleShape c = circle(0.5);

    struct Case
    {
        const char* name;
        b2Vec2 center;
        int points;
        b2Manifold::Type type;
        b2Vec2 localNormal;
        b2Vec2 localPoint;
        int indexA;
        int typeA;
    };
    const Case cases[] = {
        {"face from above", vec(1, 0.4), 1, b2Manifold::e_faceA, vec(0, 1), vec(0, 0), 0, kFace},
        {"face from below", vec(1, -0.4), 1, b2Manifold::e_faceA, vec(0, -1), vec(0, 0), 0, kFace},
        {"face, too far", vec(1, 0.6), 0, b2Manifold::e_circles, b2Vec2(), b2Vec2(), 0, 0},
        {"region A", vec(-0.3, 0.3), 1, b2Manifold::e_circles, b2Vec2(), vec(0, 0), 0, kVertex},
        {"region B", vec(2.3, 0.3), 1, b2Manifold::e_circles, b2Vec2(), vec(2, 0), 1, kVertex},
        {"region B, too far", vec(2.4, 0.4), 0, b2Manifold::e_circles, b2Vec2(), b2Vec2(), 0, 0},
    };
    for (const Case& k : cases)
    {
        b2Manifold m = freshManifold();
        b2CollideEdgeAndCircle(&m, &plain, identity(), &c, identityAt(k.center));
        ASSERT_EQ(m.pointCount, k.points) << k.name;
        if (k.points == 0)
            continue;
        EXPECT_EQ(m.type, k.type) << k.name;
        EXPECT_EQ(m.localNormal, k.localNormal) << k.name;
        EXPECT_EQ(m.localPoint, k.localPoint) << k.name;
        EXPECT_EQ(m.points[0].localPoint, c.m_p) << k.name;
        expectFeature(m.points[0].id, feature(k.indexA, 0, k.typeA, kVertex));
    }
}

TEST(PhysicsCollision, EdgeNeighboursTakeOverCornerRegions)
{
    const b2CircleShape c = circle(0.5);
    b2EdgeShape e = edge(vec(0, 0), vec(2, 0));
    b2Manifold m = freshManifold();

    // Collinear neighbour before vertex1: the circle is in its face region.
    e.m_vertex0 = vec(-2, 0);
    e.m_hasVertex0 = true;
    b2CollideEdgeAndCircle(&m, &e, identity(), &c, identityAt(vec(-0.3, 0.3)));
    EXPECT_EQ(m.pointCount, 0);

    // Neighbour coming up from below: the corner is ours.
    e.m_vertex0 = vec(0, -2);
    b2CollideEdgeAndCircle(&m, &e, identity(), &c, identityAt(vec(-0.3, 0.3)));
    EXPECT_EQ(m.pointCount, 1);

    // The same at vertex2.
    e.m_vertex3 = vec(4, 0);
    e.m_hasVertex3 = true;
    b2CollideEdgeAndCircle(&m, &e, identity(), &c, identityAt(vec(2.3, 0.3)));
    EXPECT_EQ(m.pointCount, 0);
    e.m_vertex3 = vec(2, -2);
    b2CollideEdgeAndCircle(&m, &e, identity(), &c, identityAt(vec(2.3, 0.3)));
    EXPECT_EQ(m.pointCount, 1);
}

TEST(PhysicsCollision, BoxRestingOnEdge)
{
    const b2EdgeShape e = edge(vec(-2, 0), vec(2, 0));
    const b2PolygonShape b = box(0.5, 0.5);
    const b2Transform xfB = identityAt(vec(0, 0.5));

    b2Manifold m = freshManifold();
    b2CollideEdgeAndPolygon(&m, &e, identity(), &b, xfB);
    ASSERT_EQ(m.pointCount, 2);
    EXPECT_EQ(m.type, b2Manifold::e_faceA);
    // The box is on the back side of the edge (its normal is (0, -1)).
    EXPECT_EQ(m.localNormal, vec(0, 1));
    EXPECT_EQ(m.localPoint, vec(2, 0));
    EXPECT_EQ(m.points[0].localPoint, vec(-0.5, -0.5));
    EXPECT_EQ(m.points[1].localPoint, vec(0.5, -0.5));
    expectFeature(m.points[0].id, feature(0, 0, kFace, kVertex));
    expectFeature(m.points[1].id, feature(0, 1, kFace, kVertex));

    b2WorldManifold wm;
    wm.Initialize(&m, identity(), e.m_radius, xfB, b.m_radius);
    EXPECT_EQ(wm.normal, vec(0, 1));
    EXPECT_EQ(wm.separations[0].raw(), -1310);
    EXPECT_EQ(wm.separations[1].raw(), -1310);

    // Lifted beyond both skins (1310 raw): no contact.
    b2CollideEdgeAndPolygon(&m, &e, identity(), &b, identityAt(vecRaw(0, 32768 + 1311)));
    EXPECT_EQ(m.pointCount, 0);
    b2CollideEdgeAndPolygon(&m, &e, identity(), &b, identityAt(vecRaw(0, 32768 + 1310)));
    EXPECT_EQ(m.pointCount, 2);
}

TEST(PhysicsCollision, TiltedBoxOnShortEdgeUsesThePolygonFace)
{
    // The box's corners dip far below the edge line, but its bottom face is
    // only just above the short edge: that face is the better axis.
    const b2EdgeShape e = edge(vec(-0.1, 0), vec(0.1, 0));
    const b2PolygonShape b = box(2, 0.5);
    const b2Transform xfB = rotatedAt(vec(0, 0.5), raw(2000));

    b2Manifold m = freshManifold();
    b2CollideEdgeAndPolygon(&m, &e, identity(), &b, xfB);
    ASSERT_EQ(m.pointCount, 2);
    EXPECT_EQ(m.type, b2Manifold::e_faceB);
    // Reference face on the box: its own bottom normal and vertex.
    EXPECT_EQ(m.localNormal, vec(0, -1));
    EXPECT_EQ(m.localPoint, vec(-2, -0.5));
    // Both points are the edge's ends in the edge's frame, features swapped.
    EXPECT_EQ(m.points[0].localPoint, vec(-0.1, 0));
    EXPECT_EQ(m.points[1].localPoint, vec(0.1, 0));
    expectFeature(m.points[0].id, feature(0, 0, kFace, kVertex));

    b2WorldManifold wm;
    wm.Initialize(&m, identity(), e.m_radius, xfB, b.m_radius);
    EXPECT_GT(wm.normal.y.raw(), 65000);
}

TEST(PhysicsCollision, SmoothChainJointGivesUpwardNormals)
{
    // A box across the joint of two collinear edges gets the face normal
    // from both, never a sideways push from the inner end of either edge.
    b2EdgeShape left = edge(vec(-2, 0), vec(0, 0));
    left.m_vertex3 = vec(2, 0);
    left.m_hasVertex3 = true;
    b2EdgeShape right = edge(vec(0, 0), vec(2, 0));
    right.m_vertex0 = vec(-2, 0);
    right.m_hasVertex0 = true;

    const b2PolygonShape b = box(0.5, 0.5);
    const b2Transform xfB = identityAt(vec(0.25, 0.49));
    for (const b2EdgeShape* e : {&left, &right})
    {
        b2Manifold m = freshManifold();
        b2CollideEdgeAndPolygon(&m, e, identity(), &b, xfB);
        ASSERT_GT(m.pointCount, 0);
        b2WorldManifold wm;
        wm.Initialize(&m, identity(), e->m_radius, xfB, b.m_radius);
        EXPECT_EQ(wm.normal, vec(0, 1));
    }
}

TEST(PhysicsCollision, TestOverlapOfSkins)
{
    const b2PolygonShape a = box(1, 1);
    const b2PolygonShape b = box(1, 1);
    // The core distance is the length of a tiny vector, whose square keeps
    // only whole raw units: 1349 raw comes out as sqrt(27 << 16) = 1330, and
    // so does everything up to 1354. Only from 1355 (sqrt(28 << 16) = 1354)
    // is the distance after both skins (1310) at least 40.
    const struct
    {
        int32_t gap;
        bool overlap;
    } cases[] = {{1349, true}, {1350, true}, {1354, true}, {1355, false}, {2000, false}};
    for (const auto& k : cases)
    {
        EXPECT_EQ(b2TestOverlap(&a, 0, &b, 0, identity(), identityAt(vecRaw(2 * 65536 + k.gap, 0))),
                  k.overlap)
            << k.gap;
    }

    const b2CircleShape c = circle(0.5);
    EXPECT_TRUE(b2TestOverlap(&c, 0, &c, 0, identity(), identity()));
    EXPECT_TRUE(b2TestOverlap(&a, 0, &c, 0, identity(), identityAt(vec(1.25, 0))));
    EXPECT_FALSE(b2TestOverlap(&a, 0, &c, 0, identity(), identityAt(vec(1.75, 0))));
}
