/*
 * Pins the edge shape's results to exact raw fixed-point values, where 65536 raw is 1.0. Geometry
 * queries run on edges built by a small helper, mostly under the identity transform, and their
 * distance, normal, ray fraction, bounds and mass are compared with hand-worked numbers. The last
 * tests write an edge to a byte stream, read it back whole and cut short, and clone it into a
 * block allocator. Each test builds its own objects, so no order between them is needed.
 */
#include "physics/common/b2BlockAllocator.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/common/b2StateStream.h"

#include "support/physics/FixedTestUtil.h"
#include "support/physics/PhysicsDigest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace physics_test;

namespace {

b2EdgeShape edgeShapeOf(b2Vec2 v1, b2Vec2 v2)
{
    b2EdgeShape e;
    e.Set(v1, v2);
    return e;
}

}  // namespace

TEST(PhysicsEdgeShape, DefaultsAndPointTest)
{
    const b2EdgeShape e;
    EXPECT_EQ(e.GetType(), b2Shape::e_edge);
    // The same raw value as b2_polygonRadius, about 0.01.
    EXPECT_EQ(e.m_radius.raw(), 655);
    EXPECT_FALSE(e.m_hasVertex0);
    EXPECT_FALSE(e.m_hasVertex3);
    EXPECT_EQ(e.GetChildCount(), 1);
    // An edge has no inside.
    EXPECT_FALSE(edgeShapeOf(vec(0, 0), vec(2, 0)).TestPoint(identity(), vec(1, 0)));
}

TEST(PhysicsEdgeShape, ComputeDistanceRegions)
{
    const b2EdgeShape e = edgeShapeOf(vec(0, 0), vec(2, 0));
    struct Case
    {
        const char* name;
        b2Vec2 p;
        int32_t distance;
        b2Vec2 normal;
    };
    // From (-1, 1) the nearest point is vertex1 at distance √2: 92681 raw, with the fraction of
    // 92681.9 dropped, and 1/√2 is 46341 raw on each axis of the normal. On the segment the
    // distance is 0 and there is no direction to normalise, so the normal is the zero vector.
    const Case cases[] = {
        {"before vertex1", vec(-1, 1), 92681, vecRaw(-46341, 46341)},
        {"beside the face", vec(1, 0.5), 32768, vec(0, 1)},
        {"past vertex2", vec(3, 0), 65536, vec(1, 0)},
        {"on the segment", vec(1, 0), 0, b2Vec2()},
    };
    for (const Case& k : cases)
    {
        b2Fixed distance;
        b2Vec2 normal;
        e.ComputeDistance(identity(), k.p, &distance, &normal, 0);
        EXPECT_EQ(distance.raw(), k.distance) << k.name;
        EXPECT_EQ(normal, k.normal) << k.name;
    }
}

TEST(PhysicsEdgeShape, RayCastHitsAndNormalSide)
{
    const b2EdgeShape e = edgeShapeOf(vec(0, 0), vec(2, 0));
    b2RayCastOutput out;

    // From above: the normal faces the ray's start.
    ASSERT_TRUE(e.RayCast(&out, {vec(1, 1), vec(1, -1), fx(1)}, identity(), 0));
    // The ray drops from y = 1 to y = -1 and meets y = 0 halfway.
    EXPECT_EQ(out.fraction, fx(0.5));
    EXPECT_EQ(out.normal, vec(0, 1));

    // From below.
    ASSERT_TRUE(e.RayCast(&out, {vec(0.5, -1), vec(0.5, 1), fx(1)}, identity(), 0));
    EXPECT_EQ(out.fraction, fx(0.5));
    EXPECT_EQ(out.normal, vec(0, -1));

    // Pointing away (t < 0), short of the line, past either end.
    EXPECT_FALSE(e.RayCast(&out, {vec(1, 1), vec(1, 2), fx(1)}, identity(), 0));
    // A maximum fraction of 0.25 ends this ray at y = 0.5, above the edge.
    EXPECT_FALSE(e.RayCast(&out, {vec(1, 1), vec(1, -1), fx(0.25)}, identity(), 0));
    // x = 3 here and x = -0.5 below cross the edge's line outside its span of 0 to 2, so the
    // position along the edge has to be checked as well as the crossing.
    EXPECT_FALSE(e.RayCast(&out, {vec(3, 1), vec(3, -1), fx(1)}, identity(), 0));
    EXPECT_FALSE(e.RayCast(&out, {vec(-0.5, 1), vec(-0.5, -1), fx(1)}, identity(), 0));

    // Through a moved and turned edge.
    const b2Transform xf = identityAt(vec(10, 0));
    // World x = 11 is x = 1 in the edge's own frame, so the fraction equals that of the first hit.
    ASSERT_TRUE(e.RayCast(&out, {vec(11, 1), vec(11, -1), fx(1)}, xf, 0));
    EXPECT_EQ(out.fraction, fx(0.5));
}

TEST(PhysicsEdgeShape, RayCastParallelBandIsTwoRawUnits)
{
    const b2EdgeShape e = edgeShapeOf(vec(0, 0), vec(1, 0));
    b2RayCastOutput out;
    // Denominator = -d.y in raw units: 3 still counts as a crossing ...
    ASSERT_TRUE(e.RayCast(&out, {vecRaw(32768, 3), vecRaw(32768, 0), fx(1)}, identity(), 0));
    // The ray starts 3 raw units above the edge and ends on it: 3 / 3 = 1, and a fraction equal to
    // the maximum is still a hit.
    EXPECT_EQ(out.fraction, fx(1));
    // ... 2 and -2 are parallel.
    EXPECT_FALSE(e.RayCast(&out, {vecRaw(32768, 2), vecRaw(32768, 0), fx(1)}, identity(), 0));
    EXPECT_FALSE(e.RayCast(&out, {vecRaw(32768, -2), vecRaw(32768, 0), fx(1)}, identity(), 0));
}

// The ray from (0, 0) to (2, 2) runs straight through the point (1, 1), so the miss comes from the
// edge's missing length and not from the aim.
TEST(PhysicsEdgeShape, ZeroLengthEdgeNeverHits)
{
    const b2EdgeShape e = edgeShapeOf(vec(1, 1), vec(1, 1));
    b2RayCastOutput out;
    EXPECT_FALSE(e.RayCast(&out, {vec(0, 0), vec(2, 2), fx(1)}, identity(), 0));
}

TEST(PhysicsEdgeShape, AabbAndMass)
{
    const b2EdgeShape e = edgeShapeOf(vec(1, 0), vec(0, 1));
    b2AABB box;
    e.ComputeAABB(&box, identityAt(vec(1, 1)), 0);
    // The moved ends are (2, 1) and (1, 2). Neither is a corner of the box, so minimum and maximum
    // must be taken per axis before the radius of 655 raw widens each side.
    EXPECT_EQ(box.lowerBound, vecRaw(65536 - 655, 65536 - 655));
    EXPECT_EQ(box.upperBound, vecRaw(2 * 65536 + 655, 2 * 65536 + 655));

    // Mass zero, centre at the midpoint with the halving rounding down.
    const b2EdgeShape odd = edgeShapeOf(vecRaw(1, 0), vecRaw(2, -1));
    b2MassData md;
    odd.ComputeMass(&md, fx(1));
    EXPECT_EQ(md.mass.raw(), 0);
    EXPECT_EQ(md.I.raw(), 0);
    // Half of the raw sums 3 and -1 is 1.5 and -0.5, which floor to 1 and -1.
    EXPECT_EQ(md.center, vecRaw(1, -1));

    // A marker value: an edge has no area to submerge, and the centre must keep what the caller
    // put there.
    b2Vec2 c = vec(5, 5);
    EXPECT_EQ(e.ComputeSubmergedArea(vec(0, 1), fx(10), identity(), &c).raw(), 0);
    EXPECT_EQ(c, vec(5, 5));
}

TEST(PhysicsEdgeShape, RecordIs34BytesAndRoundTrips)
{
    b2EdgeShape e = edgeShapeOf(vec(1, 2), vec(3, 4));
    e.m_vertex0 = vec(-1, -2);
    e.m_vertex3 = vecRaw(5, -6);
    e.m_hasVertex0 = true;

    std::vector<uint8_t> buf(64);
    b2StateStream out(buf.data(), static_cast<int64_t>(buf.size()));
    e.Write(&out);
    ASSERT_FALSE(out.HasFailed());
    // Four vectors of two 32-bit values take 32 bytes, then the two flags take one byte each at
    // offsets 32 and 33.
    ASSERT_EQ(out.GetPosition(), 34);
    EXPECT_EQ(buf[32], 1);
    EXPECT_EQ(buf[33], 0);

    // Any non-zero byte reads as true.
    buf[33] = 2;
    b2EdgeShape back;
    b2StateStream in(static_cast<const uint8_t*>(buf.data()), 34);
    back.Read(&in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetPosition(), 34);
    EXPECT_EQ(back.m_vertex1, e.m_vertex1);
    EXPECT_EQ(back.m_vertex2, e.m_vertex2);
    EXPECT_EQ(back.m_vertex0, e.m_vertex0);
    EXPECT_EQ(back.m_vertex3, e.m_vertex3);
    EXPECT_TRUE(back.m_hasVertex0);
    EXPECT_TRUE(back.m_hasVertex3);

    // Cut at every length: refused and untouched.
    for (int64_t size = 0; size < 34; ++size)
    {
        // A new target holds zeros and false flags, so a Read that stored fields before finding
        // the stream too short would be caught here.
        b2EdgeShape target;
        b2StateStream cut(static_cast<const uint8_t*>(buf.data()), size);
        target.Read(&cut);
        EXPECT_TRUE(cut.HasFailed()) << size;
        EXPECT_EQ(target.m_vertex1, b2Vec2()) << size;
        EXPECT_FALSE(target.m_hasVertex0) << size;
    }
}

TEST(PhysicsEdgeShape, CloneCopiesNeighbours)
{
    b2BlockAllocator allocator;
    b2EdgeShape e = edgeShapeOf(vec(1, 2), vec(3, 4));
    e.m_vertex3 = vec(5, 5);
    e.m_hasVertex3 = true;
    b2Shape* copy = e.Clone(&allocator);
    const b2EdgeShape* ce = static_cast<const b2EdgeShape*>(copy);
    EXPECT_EQ(ce->GetType(), b2Shape::e_edge);
    EXPECT_EQ(ce->m_vertex3, vec(5, 5));
    EXPECT_TRUE(ce->m_hasVertex3);
    // The copy lives in the allocator's storage, so its destructor is called by hand and the
    // memory goes back with its size; delete must not be used on it.
    copy->~b2Shape();
    allocator.Free(copy, sizeof(b2EdgeShape));
}
