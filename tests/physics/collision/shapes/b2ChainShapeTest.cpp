/*
 * Checks a chain shape through its vertex array: how the array is allocated, cut into child edges,
 * queried, written to a byte record, read back and cloned. An open chain of n vertices has n - 1
 * children, each built on demand from neighbouring array entries, with the chain's own end
 * neighbours used at both ends. Ownership runs through the tests: b2GetNumAllocs is sampled before
 * and after, so an array that is leaked or not replaced shows up as a count that differs. Records
 * hold a big-endian count, the raw vertices and two flag bytes, and a refused record must leave
 * the chain as it was.
 */
#include "physics/common/b2BlockAllocator.h"
#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/common/b2StateStream.h"

#include "support/physics/FixedTestUtil.h"
#include "support/physics/PhysicsDigest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace physics_test;

namespace {

// Open square path (0,0) -> (2,0) -> (2,2) -> (0,2).
const b2Vec2 kPath[] = {vec(0, 0), vec(2, 0), vec(2, 2), vec(0, 2)};

}  // namespace

TEST(PhysicsChainShape, CreateChainAndChildren)
{
    const int32_t before = b2GetNumAllocs();
    {
        // The inner scope makes the destructor run before the last count, which must be back at
        // its starting value.
        b2ChainShape chain;
        EXPECT_EQ(chain.GetType(), b2Shape::e_chain);
        EXPECT_EQ(chain.m_radius.raw(), 655);
        chain.CreateChain(kPath, 4);
        EXPECT_EQ(b2GetNumAllocs(), before + 1);
        EXPECT_EQ(chain.m_count, 4);
        EXPECT_EQ(chain.GetChildCount(), 3);
        EXPECT_FALSE(chain.m_hasPrevVertex);
        EXPECT_FALSE(chain.m_hasNextVertex);

        // A second chain replaces the first array.
        chain.CreateChain(kPath, 3);
        EXPECT_EQ(b2GetNumAllocs(), before + 1);
        EXPECT_EQ(chain.GetChildCount(), 2);
    }
    EXPECT_EQ(b2GetNumAllocs(), before);
}

TEST(PhysicsChainShape, ChildEdgeNeighbours)
{
    b2ChainShape chain;
    chain.CreateChain(kPath, 4);
    chain.m_radius = fx(0.25);
    // The previous point is set while its flag stays false, which shows that GetChildEdge copies
    // the point and the flag independently of each other.
    chain.m_prevVertex = vec(-1, 0);
    chain.m_nextVertex = vec(0, 3);
    chain.m_hasNextVertex = true;

    b2EdgeShape e;
    chain.GetChildEdge(&e, 0);
    EXPECT_EQ(e.m_radius, fx(0.25));
    EXPECT_EQ(e.m_vertex1, kPath[0]);
    EXPECT_EQ(e.m_vertex2, kPath[1]);
    EXPECT_EQ(e.m_vertex0, vec(-1, 0));  // the chain's own neighbour ...
    EXPECT_FALSE(e.m_hasVertex0);        // ... with its flag
    EXPECT_EQ(e.m_vertex3, kPath[2]);
    EXPECT_TRUE(e.m_hasVertex3);

    // An interior child takes both neighbours from the array and both flags are true, whatever the
    // chain's own end flags say.
    chain.GetChildEdge(&e, 1);
    EXPECT_EQ(e.m_vertex0, kPath[0]);
    EXPECT_TRUE(e.m_hasVertex0);
    EXPECT_EQ(e.m_vertex3, kPath[3]);
    EXPECT_TRUE(e.m_hasVertex3);

    // The last child has no array entry after kPath[3], so its vertex3 comes from m_nextVertex.
    chain.GetChildEdge(&e, 2);
    EXPECT_EQ(e.m_vertex1, kPath[2]);
    EXPECT_EQ(e.m_vertex2, kPath[3]);
    EXPECT_EQ(e.m_vertex3, vec(0, 3));
    EXPECT_TRUE(e.m_hasVertex3);
}

TEST(PhysicsChainShape, QueriesPerChild)
{
    b2ChainShape chain;
    chain.CreateChain(kPath, 4);
    EXPECT_FALSE(chain.TestPoint(identity(), vec(1, 1)));

    // Boxes without the skin radius.
    b2AABB box;
    // Child 1 runs from (2,0) to (2,2) and the transform adds 1 to x. Both bounds have x = 3
    // exactly, where the default radius of 655 raw would have widened the box.
    chain.ComputeAABB(&box, identityAt(vec(1, 0)), 1);
    EXPECT_EQ(box.lowerBound, vec(3, 0));
    EXPECT_EQ(box.upperBound, vec(3, 2));

    // The child after the last vertex wraps to vertex 0 for ray casts and boxes.
    chain.ComputeAABB(&box, identity(), 3);
    // Index 3 is one past the last child of this open chain. It stands for the closing segment
    // from (0,2) back to (0,0), which GetChildCount does not count.
    EXPECT_EQ(box.lowerBound, vec(0, 0));
    EXPECT_EQ(box.upperBound, vec(0, 2));
    b2RayCastOutput out;
    ASSERT_TRUE(chain.RayCast(&out, {vec(-1, 1), vec(1, 1), fx(1)}, identity(), 3));
    EXPECT_EQ(out.fraction, fx(0.5));
    EXPECT_EQ(out.normal, vec(-1, 0));

    // The ray runs straight down x = 1. It crosses child 0 on y = 0, with the normal facing the
    // ray's start, but is parallel to child 1 on x = 2 and misses it.
    ASSERT_TRUE(chain.RayCast(&out, {vec(1, 1), vec(1, -1), fx(1)}, identity(), 0));
    EXPECT_EQ(out.normal, vec(0, 1));
    EXPECT_FALSE(chain.RayCast(&out, {vec(1, 1), vec(1, -1), fx(1)}, identity(), 1));

    b2Fixed distance;
    b2Vec2 normal;
    chain.ComputeDistance(identity(), vec(3, 1), &distance, &normal, 1);
    EXPECT_EQ(distance, fx(1));
    EXPECT_EQ(normal, vec(1, 0));

    b2MassData md;
    // A nonzero mass beforehand proves that ComputeMass writes the zero itself. A chain has no
    // area, so density makes no difference.
    md.mass = fx(5);
    chain.ComputeMass(&md, fx(1));
    EXPECT_EQ(md.mass.raw(), 0);
    EXPECT_EQ(md.center, b2Vec2());
    EXPECT_EQ(md.I.raw(), 0);
}

TEST(PhysicsChainShape, RecordRoundTripKeepsEndNeighbours)
{
    b2ChainShape chain;
    chain.CreateChain(kPath, 4);
    chain.m_hasPrevVertex = true;
    chain.m_prevVertex = vec(-5, -5);

    std::vector<uint8_t> buf(128);
    b2StateStream out(buf.data(), static_cast<int64_t>(buf.size()));
    chain.Write(&out);
    ASSERT_FALSE(out.HasFailed());
    // Four count bytes, two 4-byte coordinates for each of the 4 vertices and two flag bytes make
    // 38.
    ASSERT_EQ(out.GetPosition(), 6 + 8 * 4);

    // Sampled while the first chain still holds its array, so the extra allocation below belongs
    // to the chain being read.
    const int32_t before = b2GetNumAllocs();
    {
        b2ChainShape back;
        // Distinct values here reveal whether Read touches the end neighbours. Only their flags
        // travel in the record, so a caller has to restore the points separately.
        back.m_prevVertex = vec(7, 7);
        back.m_nextVertex = vec(8, 8);
        b2StateStream in(static_cast<const uint8_t*>(buf.data()), 38);
        back.Read(&in);
        ASSERT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetPosition(), 38);
        ASSERT_EQ(back.m_count, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(back.m_vertices[i], kPath[i]);
        EXPECT_TRUE(back.m_hasPrevVertex);
        EXPECT_FALSE(back.m_hasNextVertex);
        // Not part of the record.
        EXPECT_EQ(back.m_prevVertex, vec(7, 7));
        EXPECT_EQ(back.m_nextVertex, vec(8, 8));
        EXPECT_EQ(b2GetNumAllocs(), before + 1);

        // Reading again replaces the array instead of leaking it.
        b2StateStream again(static_cast<const uint8_t*>(buf.data()), 38);
        back.Read(&again);
        EXPECT_EQ(b2GetNumAllocs(), before + 1);
    }
    EXPECT_EQ(b2GetNumAllocs(), before);
}

TEST(PhysicsChainShape, HostileRecordsAreRefused)
{
    // The vectors in the cases are created after this sample and stay alive during the checks, so
    // the expected count holds only because their storage is not part of b2GetNumAllocs.
    const int32_t before = b2GetNumAllocs();
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each record fails at a different point. A count of 2 needs 4 + 16 + 2 = 22 bytes but gets
    // 14, and a count of 1 needs 14 but gets 13. The huge count times 8 bytes per vertex would not
    // fit in 32 bits.
    const Case cases[] = {
        {"empty", {}},
        {"count cut short", {0x00, 0x00}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
        {"huge count", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0}},
        {"one vertex more than the bytes hold", {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0}},
        {"flags missing", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0}},
    };
    for (const Case& k : cases)
    {
        b2ChainShape chain;
        // The chain starts with two vertices so that a refused read can be seen to keep the old
        // array, its contents and its single allocation.
        chain.CreateChain(kPath, 2);
        b2StateStream in(k.bytes.data(), static_cast<int64_t>(k.bytes.size()));
        chain.Read(&in);
        EXPECT_TRUE(in.HasFailed()) << k.name;
        EXPECT_EQ(chain.m_count, 2) << k.name;
        EXPECT_EQ(chain.m_vertices[1], kPath[1]) << k.name;
        EXPECT_EQ(b2GetNumAllocs(), before + 1) << k.name;
    }
    EXPECT_EQ(b2GetNumAllocs(), before);
}

TEST(PhysicsChainShape, EmptyRecordReadsAsEmptyChain)
{
    // A count of zero followed by both flags set. It is a valid record: the old array is dropped,
    // the pointer becomes null and the flags are still taken over.
    const uint8_t bytes[] = {0, 0, 0, 0, 1, 1};
    b2ChainShape chain;
    chain.CreateChain(kPath, 4);
    b2StateStream in(bytes, 6);
    chain.Read(&in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(chain.m_count, 0);
    EXPECT_EQ(chain.m_vertices, nullptr);
    EXPECT_TRUE(chain.m_hasPrevVertex);
    EXPECT_TRUE(chain.m_hasNextVertex);
}

TEST(PhysicsChainShape, CloneOwnsItsVertices)
{
    b2BlockAllocator allocator;
    b2Shape* copy = nullptr;
    {
        // The original dies at the end of this scope, so a clone that merely shared the vertex
        // pointer would be left with a dangling one.
        b2ChainShape chain;
        chain.CreateChain(kPath, 4);
        chain.m_radius = fx(0.5);
        chain.m_nextVertex = vec(9, 9);
        chain.m_hasNextVertex = true;
        copy = chain.Clone(&allocator);
    }
    const b2ChainShape* cc = static_cast<const b2ChainShape*>(copy);
    EXPECT_EQ(cc->GetType(), b2Shape::e_chain);
    EXPECT_EQ(cc->m_radius, fx(0.5));
    ASSERT_EQ(cc->m_count, 4);
    EXPECT_EQ(cc->m_vertices[3], kPath[3]);  // still readable after the original died
    EXPECT_EQ(cc->m_nextVertex, vec(9, 9));
    EXPECT_TRUE(cc->m_hasNextVertex);
    // Clone placed the object in allocator memory, so it is not deleted. The destructor has to run
    // first, while the object is intact, and Free then needs the size of the concrete type, not of
    // b2Shape.
    copy->~b2Shape();
    allocator.Free(copy, sizeof(b2ChainShape));
}
