/*
 * Checks a circle shape's queries, mass, buoyancy area, byte record and clone against results
 * worked out by hand in 16.16 fixed point. Many expectations are exact raw values, so they pin
 * down the rounding and the order of multiplications as well as the geometry. Changing either in
 * the shape code can break them even when the result is still numerically close. Output arguments
 * are preset in places to show what a call leaves untouched.
 */
#include "physics/common/b2BlockAllocator.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/common/b2StateStream.h"

#include "support/physics/FixedTestUtil.h"
#include "support/physics/ShapeTestUtil.h"
#include "support/physics/PhysicsDigest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace physics_test;

namespace {

}  // namespace

TEST(PhysicsCircleShape, DefaultsAndChildCount)
{
    const b2CircleShape c;
    EXPECT_EQ(c.GetType(), b2Shape::e_circle);
    // The radius starts at zero, unlike a chain's 655 raw, so it has to be set before the circle
    // covers any area.
    EXPECT_EQ(c.m_radius.raw(), 0);
    EXPECT_EQ(c.m_p, b2Vec2());
    EXPECT_EQ(c.GetChildCount(), 1);
}

TEST(PhysicsCircleShape, TestPointBoundaryIsInside)
{
    // The local centre (1,1) and the transform's (2,0) put the circle at (3,1) in world space. One
    // raw unit past the rim is still detected: 32769 squared gives 16385 raw, against 16384 for
    // r².
    const b2CircleShape c = circle(0.5, vec(1, 1));
    const b2Transform xf = identityAt(vec(2, 0));
    struct Case
    {
        b2Vec2 p;
        bool inside;
    };
    const Case cases[] = {
        {vec(3, 1), true},                      // centre
        {vec(3.5, 1), true},                    // on the rim: squared distance equals r²
        {vecRaw(3 * 65536 + 32769, 65536), false},  // one raw unit beyond
        {vec(3, 0.5), true},
        {vec(3, 0.25), false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.TestPoint(xf, k.p), k.inside) << k.p.x.raw() << "," << k.p.y.raw();
}

TEST(PhysicsCircleShape, ComputeDistance)
{
    const b2CircleShape c = circle(1.0);
    b2Fixed distance;
    b2Vec2 normal;

    c.ComputeDistance(identity(), vec(3, 4), &distance, &normal, 0);
    // The length 5 less the radius 1.
    EXPECT_EQ(distance, fx(4.0));
    // reciprocal(5.0) = 13107 raw, times (3, 4).
    EXPECT_EQ(normal, vecRaw(39321, 52428));

    // At the centre the reciprocal of 0 gives a zero normal.
    c.ComputeDistance(identity(), b2Vec2(), &distance, &normal, 0);
    // Inside the circle the distance is negative, reaching minus the radius at the centre.
    EXPECT_EQ(distance, fx(-1.0));
    EXPECT_EQ(normal, b2Vec2());
}

TEST(PhysicsCircleShape, RayCast)
{
    const b2CircleShape c = circle(1.0);
    b2RayCastOutput out;

    b2RayCastInput in{vec(-3, 0), vec(3, 0), fx(1.0)};
    ASSERT_TRUE(c.RayCast(&out, in, identity(), 0));
    // The segment is 6 long and meets the rim at x = -1, a third of the way. 65536 / 3 is cut to
    // 21845, which puts the hit point slightly off the rim and explains the tolerance on the
    // normal.
    EXPECT_EQ(out.fraction.raw(), 21845);  // 12 / 36
    EXPECT_NEAR(out.normal.x.raw(), -65536, 3);
    EXPECT_EQ(out.normal.y.raw(), 0);

    // The limit test is a <= rr × maxFraction: 36 × 21845 raw rounds below
    // 12.0, so the reported fraction itself is not enough.
    in.maxFraction = raw(21846);
    EXPECT_TRUE(c.RayCast(&out, in, identity(), 0));
    in.maxFraction = raw(21845);
    EXPECT_FALSE(c.RayCast(&out, in, identity(), 0));

    // Missing the circle: negative discriminant.
    in = {vec(-3, 2), vec(3, 2), fx(1.0)};
    EXPECT_FALSE(c.RayCast(&out, in, identity(), 0));

    // Starting inside: a < 0.
    in = {vec(0, 0), vec(3, 0), fx(1.0)};
    EXPECT_FALSE(c.RayCast(&out, in, identity(), 0));

    // A segment too short to square (rr < 4) never hits.
    in = {vec(-1, 0), vecRaw(-65536 + 2, 0), fx(1.0)};
    EXPECT_FALSE(c.RayCast(&out, in, identity(), 0));
}

TEST(PhysicsCircleShape, AabbAndMass)
{
    const b2CircleShape c = circle(1.0, vec(1, 0));
    b2AABB box;
    c.ComputeAABB(&box, identityAt(vec(0, 2)), 0);
    // The world centre is (1,2), and unlike a chain's box this one includes the radius.
    EXPECT_EQ(box.lowerBound, vec(0, 1));
    EXPECT_EQ(box.upperBound, vec(2, 3));

    b2MassData md;
    c.ComputeMass(&md, fx(1.0));
    EXPECT_EQ(md.mass.raw(), 205887);  // π
    EXPECT_EQ(md.center, vec(1, 0));
    EXPECT_EQ(md.I.raw(), 308830);  // π × (0.5 + 1), rounded down

    const b2CircleShape small = circle(0.5);
    small.ComputeMass(&md, fx(2.0));
    // ((2 × π) × 0.5) × 0.5 and I = m × (0.25 × 0.5)
    EXPECT_EQ(md.mass.raw(), 102943);
    // 102943 / 8 = 12867.875, cut to 12867.
    EXPECT_EQ(md.I.raw(), 12867);
}

TEST(PhysicsCircleShape, SubmergedArea)
{
    const b2CircleShape c = circle(1.0);
    const b2Vec2 up = vec(0, 1);
    // A marker value, so that an untouched centroid can be told from one written as zero.
    b2Vec2 centroid = vec(9, 9);

    // Entirely above the surface: nothing written.
    EXPECT_EQ(c.ComputeSubmergedArea(up, fx(-2), identityAt(b2Vec2()), &centroid).raw(), 0);
    EXPECT_EQ(centroid, vec(9, 9));

    // Entirely below.
    const b2Fixed full = c.ComputeSubmergedArea(up, fx(2), identityAt(vec(1, 0)), &centroid);
    EXPECT_EQ(full.raw(), 205887);
    // A fully submerged circle reports its centre in world space, including the transform's
    // offset.
    EXPECT_EQ(centroid, vec(1, 0));

    // Half submerged: area near π/2, centroid below the centre.
    const b2Fixed half = c.ComputeSubmergedArea(up, b2Fixed(), identity(), &centroid);
    // The tolerance of 200 raw is about 0.003, since the partial area is only approximated in
    // fixed point.
    EXPECT_NEAR(half.raw(), 102943, 200);
    EXPECT_EQ(centroid.x.raw(), 0);
    EXPECT_LT(centroid.y.raw(), 0);
}

TEST(PhysicsCircleShape, RecordRoundTripAndTruncation)
{
    // A raw -1 checks the sign, and four different bytes in y expose the byte order, which is
    // big-endian.
    const b2CircleShape c = circle(0.75, vecRaw(-1, 0x12345678));
    std::vector<uint8_t> buf(16);
    b2StateStream out(buf.data(), static_cast<int64_t>(buf.size()));
    c.Write(&out);
    ASSERT_FALSE(out.HasFailed());
    // Two 4-byte coordinates fill the record, so the radius is not in it and has to be restored
    // separately.
    EXPECT_EQ(out.GetPosition(), 8);
    const uint8_t expected[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(0, std::memcmp(buf.data(), expected, 8));

    b2CircleShape back;
    b2StateStream in(static_cast<const uint8_t*>(buf.data()), 8);
    back.Read(&in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetPosition(), 8);
    EXPECT_EQ(back.m_p, c.m_p);

    // Seven bytes: refused, shape untouched.
    b2CircleShape cut = circle(0.5, vec(3, 3));
    // Seven bytes hold a complete x but only part of y. The old centre must survive whole, so x
    // may not be stored before y has been read.
    b2StateStream shortIn(static_cast<const uint8_t*>(buf.data()), 7);
    cut.Read(&shortIn);
    EXPECT_TRUE(shortIn.HasFailed());
    EXPECT_EQ(cut.m_p, vec(3, 3));
}

TEST(PhysicsCircleShape, CloneIntoBlockAllocator)
{
    b2BlockAllocator allocator;
    const b2CircleShape c = circle(0.25, vec(1, 2));
    b2Shape* copy = c.Clone(&allocator);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), b2Shape::e_circle);
    EXPECT_EQ(copy->m_radius, c.m_radius);
    EXPECT_EQ(static_cast<b2CircleShape*>(copy)->m_p, c.m_p);
    // Destroy first, then return the block with the size of the concrete class, since the memory
    // belongs to the allocator.
    copy->~b2Shape();
    allocator.Free(copy, sizeof(b2CircleShape));
}
