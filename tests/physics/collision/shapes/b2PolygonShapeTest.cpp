/*
 * Pins polygon construction, queries, mass, serialisation and cloning to exact fixed-point
 * results. Polygons come either from a box helper or from Set, which welds near points, wraps a
 * hull around the rest and falls back to a unit box when that fails. The two routes number their
 * vertices from different corners, and several tests rely on that order, both to tell the fallback
 * from a real hull and to predict which face wins a tie. Vertices, normals and tangents run in
 * parallel, so index i describes the edge from vertex i to the next one.
 */
#include "physics/common/b2BlockAllocator.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/common/b2StateStream.h"

#include "support/physics/FixedTestUtil.h"
#include "support/physics/ShapeTestUtil.h"
#include "support/physics/PhysicsDigest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace physics_test;

namespace {

// Recognises the fallback of Set. It starts at (-1, -1), while a real hull of the same square
// starts at (1, -1), so the two cannot be confused. A failed ASSERT in this helper returns from
// the helper alone; the calling test goes on.
void expectUnitBox(const b2PolygonShape& p)
{
    ASSERT_EQ(p.m_count, 4);
    EXPECT_EQ(p.m_vertices[0], vec(-1, -1));
    EXPECT_EQ(p.m_vertices[1], vec(1, -1));
    EXPECT_EQ(p.m_vertices[2], vec(1, 1));
    EXPECT_EQ(p.m_vertices[3], vec(-1, 1));
    EXPECT_EQ(p.m_centroid, b2Vec2());
}

// The hull of the square (±1, ±1): gift wrapping starts at the right-most,
// lowest point and goes counter-clockwise.
void expectSquareHull(const b2PolygonShape& p)
{
    ASSERT_EQ(p.m_count, 4);
    const b2Vec2 vertices[] = {vec(1, -1), vec(1, 1), vec(-1, 1), vec(-1, -1)};
    // Normal i belongs to the edge leaving vertex i: (1, -1) to (1, 1) is the right side, so
    // normal 0 is (1, 0).
    const b2Vec2 normals[] = {vec(1, 0), vec(0, 1), vec(-1, 0), vec(0, -1)};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p.m_vertices[i], vertices[i]) << i;
        EXPECT_EQ(p.m_normals[i], normals[i]) << i;
    }
    EXPECT_EQ(p.m_centroid, b2Vec2());
}

}  // namespace

TEST(PhysicsPolygonShape, Defaults)
{
    const b2PolygonShape p;
    EXPECT_EQ(p.GetType(), b2Shape::e_polygon);
    EXPECT_EQ(p.m_radius.raw(), 655);
    EXPECT_EQ(p.m_count, 0);
    EXPECT_EQ(p.GetChildCount(), 1);
}

TEST(PhysicsPolygonShape, SetAsBoxOrder)
{
    const b2PolygonShape p = box(0.5, 0.5);
    ASSERT_EQ(p.m_count, 4);
    // The arguments of the box helper are half extents. Vertices start at the lower left and go
    // counter-clockwise, which makes the face order bottom, right, top, left; the distance and ray
    // tests below depend on it.
    const b2Vec2 vertices[] = {vec(-0.5, -0.5), vec(0.5, -0.5), vec(0.5, 0.5), vec(-0.5, 0.5)};
    const b2Vec2 normals[] = {vec(0, -1), vec(1, 0), vec(0, 1), vec(-1, 0)};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p.m_vertices[i], vertices[i]) << i;
        EXPECT_EQ(p.m_normals[i], normals[i]) << i;
    }
    EXPECT_EQ(p.m_centroid, b2Vec2());
}

TEST(PhysicsPolygonShape, SetDegenerateInputsGiveUnitBox)
{
    struct Case
    {
        const char* name;
        std::vector<b2Vec2> points;
    };
    // The weld cases turn on the floored square of the gap: 2048² / 65536 is 64, and 2063² / 65536
    // is 64.9, floored to 64. Both count as the same point, which leaves two distinct points, too
    // few for a polygon.
    const Case cases[] = {
        {"no points", {}},
        {"two points", {vec(0, 0), vec(1, 0)}},
        {"two welded (64 raw apart squared)", {vec(0, 0), vecRaw(0, 2048), vec(1, 0)}},
        {"just under the weld limit", {vec(0, 0), vecRaw(0, 2063), vec(1, 0)}},
        {"all the same point", {vec(2, 2), vec(2, 2), vec(2, 2), vec(2, 2)}},
    };
    for (const Case& k : cases)
    {
        // Starting from a larger box shows that Set replaces the old contents, since leftovers
        // would have corners at ±3.
        b2PolygonShape p = box(3, 3);
        // With no points, data() may be null, so a count of 0 must be handled before the pointer
        // is read.
        p.Set(k.points.data(), static_cast<int32_t>(k.points.size()));
        // Names the case in failures that are reported from inside the helper.
        SCOPED_TRACE(k.name);
        expectUnitBox(p);
    }
}

TEST(PhysicsPolygonShape, SetKeepsPointsAtTheWeldLimit)
{
    // Squared distance exactly 65 raw: distinct.
    const b2Vec2 pts[] = {vec(0, 0), vecRaw(0, 2064), vec(1, 0)};
    // 2064² / 65536 is 65.004, floored to 65, one raw unit more than the largest gap that welds.
    b2PolygonShape p;
    p.Set(pts, 3);
    EXPECT_EQ(p.m_count, 3);
}

TEST(PhysicsPolygonShape, HullStartsRightmostLowestCounterClockwise)
{
    // Shuffled square corners, an inside point and a point on an edge.
    const b2Vec2 pts[] = {vec(-1, 1), vec(0, 0), vec(1, 1), vec(-1, -1), vec(1, 0), vec(1, -1)};
    // Three points share the largest x of 1, and the lowest of them, (1, -1), becomes the start.
    // From there (1, 0) and (1, 1) lie in the same direction; the farther one is kept and the
    // point between is dropped.
    b2PolygonShape p;
    p.Set(pts, 6);
    expectSquareHull(p);
}

TEST(PhysicsPolygonShape, SetUsesOnlyTheFirstEightPoints)
{
    // The first eight entries already hold the four corners and four inner points, so their hull
    // is the plain square.
    std::vector<b2Vec2> pts = {vec(1, -1), vec(1, 1), vec(-1, 1), vec(-1, -1),
                               vec(0, 0), vec(0.5, 0), vec(0, 0.5), vec(-0.5, 0)};
    pts.push_back(vec(10, 10));  // would change the hull if it were read
    b2PolygonShape p;
    p.Set(pts.data(), static_cast<int32_t>(pts.size()));
    expectSquareHull(p);
}

TEST(PhysicsPolygonShape, TriangleNormalsAndCentroid)
{
    const b2Vec2 pts[] = {vec(0, 0), vec(1, 0), vec(0, 1)};
    b2PolygonShape p;
    p.Set(pts, 3);
    ASSERT_EQ(p.m_count, 3);
    // (1, 0) has the largest x, so the walk starts there and not at the first point passed in.
    EXPECT_EQ(p.m_vertices[0], vec(1, 0));
    EXPECT_EQ(p.m_vertices[1], vec(0, 1));
    EXPECT_EQ(p.m_vertices[2], vec(0, 0));
    // The slanted edge has length √2, and 1/√2 is 46341 raw.
    EXPECT_EQ(p.m_normals[0], vecRaw(46341, 46341));
    EXPECT_EQ(p.m_normals[1], vec(-1, 0));
    EXPECT_EQ(p.m_normals[2], vec(0, -1));
    // (0.5 × 21845) × (1, 1) = 10922 each, times the reciprocal of 0.5.
    EXPECT_EQ(p.m_centroid, vecRaw(21844, 21844));
}

TEST(PhysicsPolygonShape, CollinearPointsGiveATwoVertexHull)
{
    // The hull of points on one line is the segment between its ends.
    const b2Vec2 pts[] = {vec(0, 0), vec(1, 0), vec(2, 0)};
    b2PolygonShape p;
    p.Set(pts, 3);
    // The three points are distinct, so they pass the weld check and the unit-box fallback is not
    // taken. Code that loops over a polygon can therefore meet a count of 2.
    ASSERT_EQ(p.m_count, 2);
    EXPECT_EQ(p.m_vertices[0], vec(2, 0));
    EXPECT_EQ(p.m_vertices[1], vec(0, 0));
    EXPECT_EQ(p.m_centroid, b2Vec2());  // zero area: reciprocal 0
}

TEST(PhysicsPolygonShape, TestPoint)
{
    const b2PolygonShape p = box(1, 1);
    // A quarter turn maps the square onto itself, so the centre at (2, 0) decides the results. The
    // cases stay 0.1 away from the faces, which keeps the rounding of the rotation from mattering.
    const b2Transform xf = rotatedAt(vec(2, 0), b2_halfPi);  // a quarter turn (approximate)
    struct Case
    {
        b2Vec2 p;
        bool inside;
    };
    const Case cases[] = {
        {vec(2, 0), true},
        {vec(2.9, 0.9), true},
        {vec(3.1, 0), false},
        {vec(2, -1.1), false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(p.TestPoint(xf, k.p), k.inside) << k.p.x.raw() << "," << k.p.y.raw();

    // The boundary itself is inside (dot = 0 is not > 0).
    EXPECT_TRUE(p.TestPoint(identity(), vec(1, 0.5)));
    // One raw unit beyond the face at 65536 is already outside; there is no tolerance and the
    // radius is not added.
    EXPECT_FALSE(p.TestPoint(identity(), vecRaw(65537, 0)));
}

TEST(PhysicsPolygonShape, ComputeDistance)
{
    const b2PolygonShape p = box(1, 1);
    struct Case
    {
        const char* name;
        b2Vec2 p;
        b2Fixed distance;
        b2Vec2 normal;
    };
    // The face with the largest plane distance wins, and on a tie the earlier face stays. At (2,
    // 2) right and top both give 1, so right is reported; at the centre the four faces give -1 and
    // bottom comes first. At (0, 0.5) the top face gives 0.5 - 1 = -0.5, the largest of the four.
    const Case cases[] = {
        {"outside a face", vec(2, 0), fx(1), vec(1, 0)},
        // Vertices are only taken when closer than the face plane, so beyond
        // a corner the first face's plane distance stands.
        {"beyond a corner", vec(2, 2), fx(1), vec(1, 0)},
        {"inside", vec(0, 0.5), fx(-0.5), vec(0, 1)},
        {"centre: first face wins", vec(0, 0), fx(-1), vec(0, -1)},
    };
    for (const Case& k : cases)
    {
        b2Fixed distance;
        b2Vec2 normal;
        p.ComputeDistance(identity(), k.p, &distance, &normal, 0);
        EXPECT_EQ(distance, k.distance) << k.name;
        EXPECT_EQ(normal, k.normal) << k.name;
    }
}

TEST(PhysicsPolygonShape, RayCast)
{
    const b2PolygonShape p = box(1, 1);
    b2RayCastOutput out;

    ASSERT_TRUE(p.RayCast(&out, {vec(-3, 0), vec(3, 0), fx(1)}, identity(), 0));
    // The ray covers 6 units and reaches the left face after 2, so the fraction is 1/3.
    EXPECT_EQ(out.fraction.raw(), 21845);
    EXPECT_EQ(out.normal, vec(-1, 0));

    // Starting inside: no entering face.
    EXPECT_FALSE(p.RayCast(&out, {vec(0, 0), vec(3, 0), fx(1)}, identity(), 0));
    // Too short.
    EXPECT_FALSE(p.RayCast(&out, {vec(-3, 0), vec(3, 0), fx(0.25)}, identity(), 0));
    // Passing by.
    EXPECT_FALSE(p.RayCast(&out, {vec(-3, 2), vec(3, 2), fx(1)}, identity(), 0));

    // Moved box.
    ASSERT_TRUE(p.RayCast(&out, {vec(10, 5), vec(10, -1), fx(1)}, identityAt(vec(10, 0)), 0));
    EXPECT_EQ(out.fraction.raw(), 43690);  // 4 / 6
    EXPECT_EQ(out.normal, vec(0, 1));
}

// The band is one raw unit wider than for the edge shape, where a denominator of 3 still counts as
// a crossing.
TEST(PhysicsPolygonShape, RayCastParallelBandIsThreeRawUnits)
{
    const b2PolygonShape p = box(1, 1);
    b2RayCastOutput out;
    // Start one raw unit below the bottom face: its numerator is -1 raw.
    const b2Vec2 start = vecRaw(-2 * 65536, -65536 - 1);

    // d.y = 4 raw: the bottom face counts as crossed, entering at 0.25.
    ASSERT_TRUE(p.RayCast(&out, {start, start + vecRaw(4 * 65536, 4), fx(1)}, identity(), 0));
    // The bottom face gives -1 / -4 = 0.25. The left face is reached at the same fraction, one
    // unit into a run of four.
    EXPECT_EQ(out.fraction, fx(0.25));
    // In that tie the bottom face keeps the hit because it comes first in the face order.
    EXPECT_EQ(out.normal, vec(0, -1));

    // d.y = 3 raw: parallel to the bottom face while outside it: a miss.
    EXPECT_FALSE(p.RayCast(&out, {start, start + vecRaw(4 * 65536, 3), fx(1)}, identity(), 0));
}

TEST(PhysicsPolygonShape, Aabb)
{
    // Half extents 1 and 0.5 around (3, 4) span 2 to 4 and 3.5 to 4.5 before the radius of 655 raw
    // is added.
    const b2PolygonShape p = box(1, 0.5);
    b2AABB aabb;
    p.ComputeAABB(&aabb, identityAt(vec(3, 4)), 0);
    EXPECT_EQ(aabb.lowerBound, vecRaw(2 * 65536 - 655, 3 * 65536 + 32768 - 655));
    EXPECT_EQ(aabb.upperBound, vecRaw(4 * 65536 + 655, 4 * 65536 + 32768 + 655));
}

TEST(PhysicsPolygonShape, MassOfBoxes)
{
    b2MassData md;
    box(1, 1).ComputeMass(&md, fx(1));
    EXPECT_EQ(md.mass, fx(4));
    EXPECT_EQ(md.center, b2Vec2());
    // The exact inertia is 8/3, or 174762.7 raw; the result is lower because a twelfth is floored
    // to 5461 raw before it is multiplied up.
    EXPECT_EQ(md.I.raw(), 174752);  // 4 × (2 × 5461 raw × 4.0)

    // The same box around (2, 0): parallel axis term 4 × 4.
    const b2Vec2 pts[] = {vec(1, -1), vec(3, -1), vec(3, 1), vec(1, 1)};
    b2PolygonShape shifted;
    shifted.Set(pts, 4);
    shifted.ComputeMass(&md, fx(1));
    EXPECT_EQ(md.mass, fx(4));
    EXPECT_EQ(md.center, vec(2, 0));
    // The inertia is taken about the shape's origin, not its centre of mass: mass 4 times the
    // squared offset 4 adds 16, which is 1048576 raw.
    EXPECT_EQ(md.I.raw(), 1048576 + 174752);

    box(0.5, 0.5).ComputeMass(&md, fx(2));
    EXPECT_EQ(md.mass, fx(2));
}

TEST(PhysicsPolygonShape, SubmergedArea)
{
    const b2PolygonShape p = box(1, 1);
    const b2Vec2 up = vec(0, 1);
    // A marker value that must survive the first call, where the water lies below the whole box
    // and no centre is written.
    b2Vec2 c = vec(7, 7);

    EXPECT_EQ(p.ComputeSubmergedArea(up, fx(-5), identity(), &c).raw(), 0);
    EXPECT_EQ(c, vec(7, 7));

    // The water surface is y = 5, above the whole box, so the full area and the transformed
    // centroid come back.
    EXPECT_EQ(p.ComputeSubmergedArea(up, fx(5), identityAt(vec(1, 2)), &c), fx(4));
    EXPECT_EQ(c, vec(1, 2));

    // Lower half under water.
    EXPECT_EQ(p.ComputeSubmergedArea(up, b2Fixed(), identity(), &c), fx(2));
    EXPECT_EQ(c, vec(0, -0.5));
}

TEST(PhysicsPolygonShape, RecordSizeRoundTripAndLimits)
{
    const b2PolygonShape p = box(1, 0.5);
    std::vector<uint8_t> buf(256);
    b2StateStream out(buf.data(), static_cast<int64_t>(buf.size()));
    p.Write(&out);
    ASSERT_FALSE(out.HasFailed());
    // Four vertices at 16 bytes each follow a 12-byte head.
    ASSERT_EQ(out.GetPosition(), 76);

    b2PolygonShape back;
    b2StateStream in(static_cast<const uint8_t*>(buf.data()), 76);
    back.Read(&in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetPosition(), 76);
    ASSERT_EQ(back.m_count, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(back.m_vertices[i], p.m_vertices[i]);
        EXPECT_EQ(back.m_normals[i], p.m_normals[i]);
    }

    // Truncated anywhere: refused and untouched.
    for (int64_t size = 0; size < 76; ++size)
    {
        // The target differs from the stored box in its first vertex, so even a partial overwrite
        // would show.
        b2PolygonShape target = box(2, 2);
        b2StateStream cut(static_cast<const uint8_t*>(buf.data()), size);
        target.Read(&cut);
        EXPECT_TRUE(cut.HasFailed()) << size;
        EXPECT_EQ(target.m_vertices[0], vec(-2, -2)) << size;
        EXPECT_EQ(target.m_count, 4) << size;
    }

    // Counts outside 0..8 are refused before any vertex is read.
    for (const int32_t count : {9, -1, 0x7FFFFFFF, static_cast<int32_t>(0x80000000)})
    {
        // There is room for nine vertices, so the count of 9 is refused for its value and not
        // because the bytes run out.
        std::vector<uint8_t> bad(12 + 16 * 9, 0);
        // The count lies at offset 8 with its high byte first.
        bad[8] = static_cast<uint8_t>(count >> 24);
        bad[9] = static_cast<uint8_t>(count >> 16);
        bad[10] = static_cast<uint8_t>(count >> 8);
        bad[11] = static_cast<uint8_t>(count);
        b2PolygonShape target = box(2, 2);
        b2StateStream s(static_cast<const uint8_t*>(bad.data()), static_cast<int64_t>(bad.size()));
        target.Read(&s);
        EXPECT_TRUE(s.HasFailed()) << count;
        EXPECT_EQ(target.m_count, 4) << count;
    }

    // Eight vertices is the largest record: 12 + 16 × 8 bytes.
    b2PolygonShape octagon;
    // The count is set directly, without a hull, since this part checks just the record size and
    // the upper limit that Read accepts.
    octagon.m_count = 8;
    b2StateStream out8(buf.data(), static_cast<int64_t>(buf.size()));
    octagon.Write(&out8);
    EXPECT_EQ(out8.GetPosition(), 140);
    b2StateStream in8(static_cast<const uint8_t*>(buf.data()), 140);
    back.Read(&in8);
    EXPECT_FALSE(in8.HasFailed());
    EXPECT_EQ(back.m_count, 8);
}

TEST(PhysicsPolygonShape, Clone)
{
    b2BlockAllocator allocator;
    const b2PolygonShape p = box(1, 2);
    b2Shape* copy = p.Clone(&allocator);
    const b2PolygonShape* cp = static_cast<const b2PolygonShape*>(copy);
    EXPECT_EQ(cp->GetType(), b2Shape::e_polygon);
    EXPECT_EQ(cp->m_count, 4);
    EXPECT_EQ(cp->m_vertices[2], vec(1, 2));
    copy->~b2Shape();
    allocator.Free(copy, sizeof(b2PolygonShape));
}

TEST(PhysicsPolygonShape, HullWalkThatNeverClosesFallsBackToUnitBox)
{
    // A small polygon whose rounded cross products disagree with each other:
    // the gift-wrapping walk cycles without returning to its start. It must
    // stop at eight hull entries instead of writing past them.
    const b2Vec2 pts[] = {vecRaw(1245, 1318),  vecRaw(-1295, 2786), vecRaw(1281, 3798),
                          vecRaw(-2007, -3541), vecRaw(1182, -2591), vecRaw(3030, -2631)};
    // The last two points weld: they are 1848 raw apart in x and 40 in y, a squared distance of 52
    // raw, so five points enter the walk. At this scale 3000 × 3000 raw gives a product of only
    // 137 raw, and the fraction lost to flooring can flip the sign of a small cross product.
    b2PolygonShape p;
    p.Set(pts, 6);
    expectUnitBox(p);
}

// Contacts read the kept tangents instead of normalising each edge: every way
// of making a polygon must leave exactly the normalised edge.
TEST(PhysicsPolygonShape, TangentsAreTheNormalisedEdges)
{
    b2PolygonShape oddBox;
    // Edges of 24690 and 140002 raw have reciprocals that do not come out even, so a tangent
    // simply set to an axis vector could differ from the normalised edge.
    oddBox.SetAsBox(b2Fixed::fromRaw(12345), b2Fixed::fromRaw(70001));
    b2PolygonShape hull;
    const b2Vec2 points[5] = {vec(0.1, 0.0), vec(2.3, 0.7), vec(1.9, 2.2), vec(-0.6, 1.7), vec(-1.1, 0.4)};
    hull.Set(points, 5);
    std::vector<uint8_t> buf(256);
    b2StateStream out(buf.data(), static_cast<int64_t>(buf.size()));
    // The 16 bytes per vertex hold the vertex and its normal, with no room for a tangent, so Read
    // has to work the tangents out again.
    hull.Write(&out);
    // Begins as another polygon, so tangents left over from before the Read would fail the
    // comparison.
    b2PolygonShape restored = box(1, 1);
    b2StateStream in(static_cast<const uint8_t*>(buf.data()), out.GetPosition());
    restored.Read(&in);
    ASSERT_FALSE(in.HasFailed());

    for (const b2PolygonShape* p : {&oddBox, &hull, &restored})
    {
        // Keeps the loop below from passing on an empty polygon.
        ASSERT_GE(p->m_count, 4);
        for (int32_t i = 0; i < p->m_count; ++i)
        {
            // The modulo closes the polygon: the edge of the last vertex leads back to vertex 0.
            b2Vec2 edge = p->m_vertices[(i + 1) % p->m_count] - p->m_vertices[i];
            edge.Normalize();
            EXPECT_EQ(p->m_tangents[i], edge) << i;
        }
    }
}
