/*
 * Checks the dynamic tree at several levels: exact node numbers and links on tiny trees, then
 * random trees compared with brute-force loops over the live boxes. The tree stores fattened boxes
 * in its leaves, while Scene keeps the real boxes beside it, so the tests can tell when a move
 * must reinsert a leaf and what a query or ray must report. Seeded generators make the random runs
 * repeatable. The final part saves all nodes with the header values, restores them into another
 * tree and checks that good copies continue identically and damaged ones are refused.
 */
#include "physics/broadphase/b2DynamicTree.h"
#include "physics/common/b2GrowableStack.h"
#include "physics/common/b2Settings.h"
#include "support/physics/BoxTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <vector>

namespace
{

using physics_test::box;
using physics_test::kOne;
using physics_test::Lcg;
using physics_test::randomVec;
using physics_test::shifted;

// Close to a tenth of a unit, since one unit is 65536 raw.
constexpr int32_t kExt = 6553;  // fattening of proxy boxes

// Sides run from a tenth of a unit to five units, so no box is empty or inverted. The separate
// statements keep the order of the draws fixed.
b2AABB randomBox(Lcg& rng)
{
    const int32_t x = rng.range(-100 * kOne, 100 * kOne);
    const int32_t y = rng.range(-100 * kOne, 100 * kOne);
    const int32_t w = rng.range(kOne / 10, 5 * kOne);
    const int32_t h = rng.range(kOne / 10, 5 * kOne);
    return box(x, y, x + w, y + h);
}

// A tree and the real (unfattened) boxes of its live proxies.
struct Scene
{
    b2DynamicTree tree;
    // Keyed by proxy id. Iteration is in ascending id order, which lets the brute-force loops
    // build lists that are already sorted.
    std::map<int32_t, b2AABB> live;

    void create(const b2AABB& b)
    {
        const int32_t id = tree.CreateProxy(b, nullptr);
        live[id] = b;
    }
};

void buildRandom(Scene* scene, Lcg& rng, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        scene->create(randomBox(rng));
}

struct Collector
{
    bool QueryCallback(int32_t id)
    {
        ids.push_back(id);
        return id != stopAt;
    }
    std::vector<int32_t> ids;
    // No node has the id -2, and the null node is -1, so by default the callback returns true for
    // every leaf and the query runs to its end.
    int32_t stopAt = -2;
};

}  // namespace

TEST(PhysicsTree, ConstructorChainsSixteenFreeNodes)
{
    b2DynamicTree tree;
    EXPECT_EQ(tree.GetRoot(), b2_nullNode);
    EXPECT_EQ(tree.GetNodeCapacity(), 16);
    EXPECT_EQ(tree.GetNodeCount(), 0);
    EXPECT_EQ(tree.GetFreeList(), 0);
    EXPECT_EQ(tree.GetInsertionCount(), 0);
    EXPECT_EQ(tree.GetHeight(), 0);
    for (int32_t i = 0; i < 16; ++i)
    {
        // Every free node points at the next one and the last ends the chain, so nodes are handed
        // out as 0, 1, 2 and so on in a new tree.
        EXPECT_EQ(tree.GetNode(i)->next, i == 15 ? b2_nullNode : i + 1);
        EXPECT_EQ(tree.GetNode(i)->height, -1);
        EXPECT_EQ(tree.GetNode(i)->userData, nullptr);
    }
    // Both ends of the index range are checked: 16 is one past the last node and -1 is the null
    // node itself.
    EXPECT_EQ(tree.GetNode(16), nullptr);
    EXPECT_EQ(tree.GetNode(-1), nullptr);
    EXPECT_TRUE(tree.Validate());
}

TEST(PhysicsTree, CreateProxyFattensEverySide)
{
    b2DynamicTree tree;
    int tag = 0;
    // Uses four different coordinates so that a swapped side or axis would show in the fat box.
    const int32_t id = tree.CreateProxy(box(kOne, 2 * kOne, 3 * kOne, 4 * kOne), &tag);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(tree.GetRoot(), 0);
    EXPECT_EQ(tree.GetUserData(id), &tag);
    EXPECT_EQ(tree.GetFatAABB(id), box(kOne - kExt, 2 * kOne - kExt, 3 * kOne + kExt, 4 * kOne + kExt));
    EXPECT_EQ(tree.GetNode(id)->parent, b2_nullNode);
    EXPECT_EQ(tree.GetNode(id)->height, 0);
    EXPECT_EQ(tree.GetInsertionCount(), 1);
    EXPECT_TRUE(tree.Validate());
}

TEST(PhysicsTree, SeventeenthNodeDoublesCapacity)
{
    b2DynamicTree tree;
    for (int32_t i = 0; i < 8; ++i)
        tree.CreateProxy(box(i * 4 * kOne, 0, i * 4 * kOne + kOne, kOne), nullptr);
    // Eight leaves need seven inner nodes, 15 in all, so one slot of the 16 is still free.
    EXPECT_EQ(tree.GetNodeCount(), 15);
    EXPECT_EQ(tree.GetNodeCapacity(), 16);

    // The ninth leaf takes node 15; its parent is the 17th node.
    const int32_t id = tree.CreateProxy(box(40 * kOne, 0, 41 * kOne, kOne), nullptr);
    EXPECT_EQ(id, 15);
    EXPECT_EQ(tree.GetNode(id)->parent, 16);
    EXPECT_EQ(tree.GetNodeCount(), 17);
    EXPECT_EQ(tree.GetNodeCapacity(), 32);
    // Growth adds nodes 16 to 31. The new parent takes 16, so the free list goes on at 17 and ends
    // at 31.
    EXPECT_EQ(tree.GetFreeList(), 17);
    EXPECT_EQ(tree.GetNode(31)->next, b2_nullNode);
    EXPECT_TRUE(tree.Validate());
}

// Four unit boxes along x, ten apart: the fourth insertion makes the root
// lopsided by two and the right child rotates up.
TEST(PhysicsTree, RotationOnFourthLeafAndReuseOrder)
{
    // The leaves take nodes 0, 1, 3 and 5. Each insertion after the first also takes one node for
    // a parent, which gives 2, 4 and 6.
    b2DynamicTree tree;
    for (int32_t i = 0; i < 4; ++i)
        tree.CreateProxy(box(10 * i * kOne, 0, (10 * i + 1) * kOne, kOne), nullptr);

    struct Expect
    {
        int32_t node, parent, child1, child2, height;
    };
    // The columns are node, parent, both children and height. Node 4 ends up as the root over 2
    // and 6, and -1 stands for no parent or no child.
    const Expect before[] = {
        {4, -1, 2, 6, 2}, {2, 4, 0, 1, 1}, {6, 4, 3, 5, 1},
        {0, 2, -1, -1, 0}, {1, 2, -1, -1, 0}, {3, 6, -1, -1, 0}, {5, 6, -1, -1, 0},
    };
    EXPECT_EQ(tree.GetRoot(), 4);
    for (const Expect& e : before)
    {
        SCOPED_TRACE(e.node);
        const b2TreeNode* n = tree.GetNode(e.node);
        EXPECT_EQ(n->parent, e.parent);
        EXPECT_EQ(n->child1, e.child1);
        EXPECT_EQ(n->child2, e.child2);
        EXPECT_EQ(n->height, e.height);
    }
    EXPECT_EQ(tree.GetNode(4)->aabb, box(-kExt, -kExt, 31 * kOne + kExt, kOne + kExt));
    EXPECT_TRUE(tree.Validate());

    // Destroying frees the parent first, then the leaf on top of it.
    tree.DestroyProxy(0);
    // The free list now runs 0, then 2: the last node freed is the first to be reused.
    EXPECT_EQ(tree.GetFreeList(), 0);
    EXPECT_EQ(tree.GetNode(0)->next, 2);
    // With its parent gone, the sibling leaf 1 moves up to hang directly under node 4.
    EXPECT_EQ(tree.GetNode(4)->child1, 1);
    EXPECT_EQ(tree.GetNode(1)->parent, 4);
    EXPECT_TRUE(tree.Validate());

    // The new leaf reuses node 0 and its new parent node 2, as (sibling, leaf).
    EXPECT_EQ(tree.CreateProxy(box(0, 0, kOne, kOne), nullptr), 0);
    // Node 2 comes back as a parent in the place that leaf 1 held, with the existing leaf as first
    // child and the new one as second.
    EXPECT_EQ(tree.GetNode(4)->child1, 2);
    EXPECT_EQ(tree.GetNode(2)->child1, 1);
    EXPECT_EQ(tree.GetNode(2)->child2, 0);
    EXPECT_EQ(tree.GetNode(6)->child1, 3);
    EXPECT_TRUE(tree.Validate());
}

TEST(PhysicsTree, SortedInsertionStaysShallow)
{
    // Without rotations each new leaf would deepen the right spine.
    b2DynamicTree tree;
    for (int32_t i = 0; i < 256; ++i)
        tree.CreateProxy(box(i * 2 * kOne, 0, i * 2 * kOne + kOne, kOne), nullptr);
    EXPECT_TRUE(tree.Validate());
    // A perfectly balanced tree over 256 leaves has height 8, so 12 leaves some room. A plain
    // spine would reach 255.
    EXPECT_LE(tree.GetHeight(), 12);
    EXPECT_LE(tree.GetMaxBalance(), 1);
}

// A move that stays inside the fat box changes nothing. Otherwise the leaf is reinserted with a
// new fat box, widened by twice the displacement on the side it is heading for.
TEST(PhysicsTree, MoveProxyFatBoxRules)
{
    const b2AABB start = box(0, 0, kOne, kOne);
    struct Case
    {
        const char* name;
        b2AABB moved;
        int32_t dx, dy;
        bool reinserted;
        b2AABB fat;
    };
    // Traced for "right and down": a displacement of 32768 raw in x adds 65536 to the upper x, and
    // -16384 in y takes 32768 from the lower y, while the opposite sides get only the margin. An
    // odd displacement of -3 adds exactly 6. Equality with the fat box still counts as inside.
    const Case cases[] = {
        {"inside", shifted(start, kExt / 2, -kExt / 2), kExt / 2, -kExt / 2, false,
         box(-kExt, -kExt, kOne + kExt, kOne + kExt)},
        {"equal to fat box", box(-kExt, -kExt, kOne + kExt, kOne + kExt), 0, 0, false,
         box(-kExt, -kExt, kOne + kExt, kOne + kExt)},
        {"right and down", shifted(start, kOne / 2, -kOne / 4), kOne / 2, -kOne / 4, true,
         box(kOne / 2 - kExt, -kOne / 4 - kExt - kOne / 2, 3 * kOne / 2 + kExt + kOne,
             3 * kOne / 4 + kExt)},
        {"left by odd raw", shifted(start, -kExt - 3, 0), -3, 0, true,
         box(-kExt - 3 - kExt - 6, -kExt, kOne - kExt - 3 + kExt, kOne + kExt)},
        {"no displacement", shifted(start, 0, kOne), 0, 0, true,
         box(-kExt, kOne - kExt, kOne + kExt, 2 * kOne + kExt)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2DynamicTree tree;
        // A second leaf far away gives the moved one a parent and a sibling, so reinsertion has to
        // unlink it from a real tree and not just replace a lone root.
        tree.CreateProxy(box(50 * kOne, 0, 51 * kOne, kOne), nullptr);
        const int32_t id = tree.CreateProxy(start, nullptr);
        const int32_t insertions = tree.GetInsertionCount();
        EXPECT_EQ(tree.MoveProxy(id, c.moved, b2Vec2(physics_test::fxRaw(c.dx), physics_test::fxRaw(c.dy))), c.reinserted);
        EXPECT_EQ(tree.GetFatAABB(id), c.fat);
        // A reinsertion raises the insertion counter by one, and a move within the fat box must
        // not touch it.
        EXPECT_EQ(tree.GetInsertionCount(), insertions + (c.reinserted ? 1 : 0));
        EXPECT_TRUE(tree.Validate());
    }
}

TEST(PhysicsTree, RandomOperationsKeepTreeSound)
{
    Scene s;
    Lcg rng(7);
    std::vector<int32_t> ids;
    for (int32_t step = 0; step < 3000; ++step)
    {
        const int32_t op = rng.range(0, 9);
        // Keeps about eight proxies alive at the least, so there is something to pick from. Above
        // that 0 to 3 create, 4 to 7 move and 8 or 9 destroy.
        if (s.live.size() < 8 || op < 4)
        {
            s.create(randomBox(rng));
        }
        else
        {
            // Collects the ids in map order, so that the same random index picks the same proxy in
            // every run.
            ids.clear();
            for (const auto& [id, b] : s.live)
                ids.push_back(id);
            const int32_t id = ids[static_cast<size_t>(rng.range(0, static_cast<int32_t>(ids.size()) - 1))];
            if (op < 8)
            {
                // The low two bits of operations 4 to 7 are 0 to 3, which shrinks the largest step
                // from two units to a quarter of a unit. This mixes moves that stay in the fat box
                // with moves that leave it.
                const int32_t dx = rng.range(-2 * kOne, 2 * kOne) >> (op & 3);
                const int32_t dy = rng.range(-2 * kOne, 2 * kOne) >> (op & 3);
                const b2AABB moved = shifted(s.live[id], dx, dy);
                // The fat box is copied before the move, because a reinsertion replaces the one in
                // the tree.
                const b2AABB fatBefore = s.tree.GetFatAABB(id);
                const bool reinserted = s.tree.MoveProxy(id, moved, b2Vec2(physics_test::fxRaw(dx), physics_test::fxRaw(dy)));
                EXPECT_EQ(reinserted, !fatBefore.Contains(moved));
                s.live[id] = moved;
            }
            else
            {
                s.tree.DestroyProxy(id);
                s.live.erase(id);
            }
        }

        ASSERT_TRUE(s.tree.Validate()) << "step " << step;
        // In a binary tree whose inner nodes all have two children, n leaves need n - 1 inner
        // nodes. The formula needs at least one live leaf, which the minimum above ensures.
        ASSERT_EQ(s.tree.GetNodeCount(), 2 * static_cast<int32_t>(s.live.size()) - 1);

        if (step % 100 != 99)
            continue;
        // Every live leaf covers its real box and every ancestor covers the leaf.
        for (const auto& [id, b] : s.live)
        {
            const b2TreeNode* leaf = s.tree.GetNode(id);
            ASSERT_TRUE(leaf->IsLeaf());
            ASSERT_EQ(leaf->height, 0);
            ASSERT_TRUE(leaf->aabb.Contains(b));
            int32_t depth = 0;
            for (int32_t p = leaf->parent; p != b2_nullNode; p = s.tree.GetNode(p)->parent)
            {
                ASSERT_TRUE(s.tree.GetNode(p)->aabb.Contains(leaf->aabb));
                // The limit also ends the walk if damaged parent links form a loop, which would
                // otherwise hang the test.
                ASSERT_LT(++depth, 64);
            }
            ASSERT_LE(depth, s.tree.GetHeight());
        }
    }
}

TEST(PhysicsTree, QueryMatchesBruteForce)
{
    Scene s;
    Lcg rng(11);
    buildRandom(&s, rng, 500);
    for (int32_t q = 0; q < 200; ++q)
    {
        const int32_t x = rng.range(-110 * kOne, 100 * kOne);
        const int32_t y = rng.range(-110 * kOne, 100 * kOne);
        const int32_t w = rng.range(0, 30 * kOne);
        // The width may be zero, which turns the query into a single point, and the height is half
        // the width.
        const b2AABB query = box(x, y, x + w, y + w / 2);

        Collector c;
        s.tree.Query(&c, query);
        // The read-only walk reports the same leaves in the same order.
        Collector readOnly;
        s.tree.QueryReadOnly(&readOnly, query);
        ASSERT_EQ(readOnly.ids, c.ids) << "query " << q;
        // The tree only knows the fat boxes, so the expected list is built from these and not from
        // the real boxes. It comes out sorted by id, which is why the query result is sorted
        // before comparing, after its order has been checked above.
        std::vector<int32_t> expected;
        for (const auto& [id, b] : s.live)
        {
            if (b2TestOverlap(s.tree.GetFatAABB(id), query))
                expected.push_back(id);
        }
        std::sort(c.ids.begin(), c.ids.end());
        ASSERT_EQ(c.ids, expected) << "query " << q;
    }
}

TEST(PhysicsTree, QueryStopsOnFalseAndVisitsChild2First)
{
    b2DynamicTree tree;
    const int32_t a = tree.CreateProxy(box(0, 0, kOne, kOne), nullptr);
    const int32_t b = tree.CreateProxy(box(2 * kOne, 0, 3 * kOne, kOne), nullptr);
    b2DynamicTree empty;

    // Both walks keep every one of these rules.
    for (const bool readOnly : {false, true})
    {
        SCOPED_TRACE(readOnly ? "QueryReadOnly" : "Query");
        // One lambda chooses the walk, so each rule below is checked on both with the same boxes.
        const auto query = [readOnly](const b2DynamicTree& t, Collector* c, const b2AABB& aabb) {
            if (readOnly)
                t.QueryReadOnly(c, aabb);
            else
                t.Query(c, aabb);
        };

        Collector all;
        query(tree, &all, box(0, 0, 3 * kOne, kOne));
        // The later leaf b is the second child of the root, as a new parent takes the existing
        // leaf first, and the second child is reported first.
        EXPECT_EQ(all.ids, (std::vector<int32_t>{b, a}));

        Collector first;
        // The callback answers false at b, so a must not be reported although it overlaps the box
        // as well.
        first.stopAt = b;
        query(tree, &first, box(0, 0, 3 * kOne, kOne));
        EXPECT_EQ(first.ids, std::vector<int32_t>{b});

        // Touching edges overlap; a gap of one raw unit does not.
        Collector edge;
        // This is a point on the fat right edge of a, at 65536 + 6553 = 72089 raw.
        query(tree, &edge, box(kOne + kExt, 0, kOne + kExt, 0));
        EXPECT_EQ(edge.ids, std::vector<int32_t>{a});
        Collector gap;
        // The box runs from 72090 to 124518 raw, one unit past the fat edge of a at 72089 and one
        // short of the fat edge of b at 124519.
        query(tree, &gap, box(kOne + kExt + 1, 0, 2 * kOne - kExt - 1, kOne));
        EXPECT_TRUE(gap.ids.empty());

        Collector none;
        query(empty, &none, box(-kOne, -kOne, kOne, kOne));
        EXPECT_TRUE(none.ids.empty());
    }
}

namespace
{

// Entry and exit fractions of the segment in a box, in floating point.
bool slab(const b2AABB& b, const b2Vec2& p1, const b2Vec2& p2, double* enter, double* exit)
{
    // The interval starts as the whole segment, 0 to 1, and each axis narrows it to the part
    // between the two box sides. The segment meets the box if something is left, and a single
    // point counts.
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[2] = {p1.x.raw() / 65536.0, p1.y.raw() / 65536.0};
    const double d[2] = {(p2.x.raw() - p1.x.raw()) / 65536.0, (p2.y.raw() - p1.y.raw()) / 65536.0};
    const double lo[2] = {b.lowerBound.x.raw() / 65536.0, b.lowerBound.y.raw() / 65536.0};
    const double hi[2] = {b.upperBound.x.raw() / 65536.0, b.upperBound.y.raw() / 65536.0};
    for (int i = 0; i < 2; ++i)
    {
        // A segment parallel to this axis's sides cannot be divided by its zero length. It either
        // lies between them and leaves the interval alone, or misses the box.
        if (d[i] == 0.0)
        {
            if (p[i] < lo[i] || p[i] > hi[i])
                return false;
            continue;
        }
        // From 0 with length 10, a box from 2 to 3 gives 0.2 and 0.3. With a negative length the
        // far side comes first, so the two are swapped below.
        double a = (lo[i] - p[i]) / d[i];
        double c = (hi[i] - p[i]) / d[i];
        if (a > c)
            std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
    }
    *enter = t0;
    *exit = t1;
    return t0 <= t1;
}

// Serves three kinds of ray test: record every leaf and ignore it, clip the ray to the nearest fat
// box, or stop after a given number of calls.
struct RayRecorder
{
    const b2DynamicTree* tree = nullptr;
    std::vector<int32_t> ids;
    std::vector<int32_t> maxFractions;
    bool clip = false;
    int32_t best = kOne;
    // The list has at least one entry when it is compared, so -1 never matches and the ray is not
    // stopped early.
    int32_t stopAfter = -1;

    // The return value steers the cast: zero ends it, a negative value leaves the ray unchanged,
    // and a positive one becomes the new maximum fraction.
    b2Fixed RayCastCallback(const b2RayCastInput& input, int32_t id)
    {
        ids.push_back(id);
        maxFractions.push_back(input.maxFraction.raw());
        if (static_cast<int32_t>(ids.size()) == stopAfter)
            return b2Fixed();
        if (!clip)
            return physics_test::fxRaw(-kOne);
        double enter = 0.0;
        double exit = 0.0;
        // The tree may report a leaf whose box the exact ray misses or meets only beyond the
        // current maximum. Returning the maximum keeps the ray as it is, so the clip does not
        // grow.
        if (!slab(tree->GetFatAABB(id), input.p1, input.p2, &enter, &exit) ||
            enter * 65536.0 > input.maxFraction.raw())
            return input.maxFraction;
        // Rounds down to raw units but not below 1. A ray starting inside a box enters at 0, and
        // returning that would end the cast.
        const int32_t f = std::max(1, static_cast<int32_t>(std::floor(enter * 65536.0)));
        best = std::min(best, f);
        return physics_test::fxRaw(f);
    }
};

}  // namespace

TEST(PhysicsTree, RayCastMatchesBruteForce)
{
    Scene s;
    Lcg rng(23);
    buildRandom(&s, rng, 400);
    int32_t culled = 0;
    for (int32_t r = 0; r < 150; ++r)
    {
        const b2Vec2 p1 = randomVec(rng, -100 * kOne, 100 * kOne);
        // Segments stay well below the length where the squared length wraps.
        const b2Vec2 p2 = p1 + randomVec(rng, -60 * kOne, 60 * kOne);
        b2RayCastInput input;
        input.p1 = p1;
        input.p2 = p2;
        input.maxFraction = physics_test::fxRaw(kOne);

        // Unclipped: every box clearly crossed is reported, nothing outside
        // the segment's box is, and the maximum fraction never changes.
        RayRecorder all;
        all.tree = &s.tree;
        s.tree.RayCast(&all, input);
        b2AABB segment;
        segment.lowerBound = b2Min(p1, p2);
        segment.upperBound = b2Max(p1, p2);
        // A sorted copy makes duplicates neighbours and allows a binary search, while the recorder
        // keeps the order of the calls.
        std::vector<int32_t> reported = all.ids;
        std::sort(reported.begin(), reported.end());
        ASSERT_TRUE(std::adjacent_find(reported.begin(), reported.end()) == reported.end());
        int32_t candidates = 0;
        for (const auto& [id, b] : s.live)
        {
            const b2AABB& fat = s.tree.GetFatAABB(id);
            const bool found = std::binary_search(reported.begin(), reported.end(), id);
            if (b2TestOverlap(fat, segment))
            {
                ++candidates;
            }
            else
            {
                ASSERT_FALSE(found) << "ray " << r << " id " << id;
            }
            double enter = 0.0;
            double exit = 0.0;
            const double len =
                std::hypot((p2.x.raw() - p1.x.raw()) / 65536.0, (p2.y.raw() - p1.y.raw()) / 65536.0);
            // Only boxes crossed over more than a hundredth of a unit must be found. For a grazing
            // contact, fixed-point rounding and floating point may disagree, so either answer is
            // accepted.
            if (slab(fat, p1, p2, &enter, &exit) && (exit - enter) * len > 0.01)
            {
                ASSERT_TRUE(found) << "ray " << r << " id " << id;
            }
        }
        // Counts boxes that overlap the segment's bounding box but were not reported. It cannot go
        // negative, since every reported leaf was shown above to be such a candidate.
        culled += candidates - static_cast<int32_t>(reported.size());
        for (int32_t m : all.maxFractions)
            ASSERT_EQ(m, kOne);

        // Clipped: the closest entry matches the brute-force closest.
        RayRecorder closest;
        closest.tree = &s.tree;
        closest.clip = true;
        s.tree.RayCast(&closest, input);
        // Starts at the full length, the same value the recorder keeps when nothing is hit. The
        // rounding and the minimum of 1 match the callback, so the two results can be compared
        // exactly.
        int32_t expected = kOne;
        for (const auto& [id, b] : s.live)
        {
            double enter = 0.0;
            double exit = 0.0;
            if (slab(s.tree.GetFatAABB(id), p1, p2, &enter, &exit))
                expected = std::min(expected, std::max(1, static_cast<int32_t>(std::floor(enter * 65536.0))));
        }
        ASSERT_EQ(closest.best, expected) << "ray " << r;
        // The clip only ever shrinks.
        ASSERT_TRUE(std::is_sorted(closest.maxFractions.rbegin(), closest.maxFractions.rend()));
    }
    // The segment-normal test must prune boxes the segment box alone keeps.
    EXPECT_GT(culled, 0);
}

TEST(PhysicsTree, RayCastStopsOnZero)
{
    Scene s;
    Lcg rng(5);
    buildRandom(&s, rng, 200);
    b2RayCastInput input;
    input.p1 = b2Vec2(physics_test::fxRaw(-60 * kOne), physics_test::fxRaw(-60 * kOne));
    input.p2 = b2Vec2(physics_test::fxRaw(60 * kOne), physics_test::fxRaw(60 * kOne));
    input.maxFraction = physics_test::fxRaw(kOne);
    RayRecorder all;
    s.tree.RayCast(&all, input);
    // More than two leaves must lie on the ray, or stopping after two would look the same as
    // running to the end.
    ASSERT_GT(all.ids.size(), 2u);
    RayRecorder two;
    two.stopAfter = 2;
    s.tree.RayCast(&two, input);
    // Before the stop both recorders return the same negative value, so the two casts see the same
    // leaves in the same order.
    EXPECT_EQ(two.ids, std::vector<int32_t>(all.ids.begin(), all.ids.begin() + 2));
}

TEST(PhysicsTree, GrowableStackKeepsOrderAndFreesItsMemory)
{
    const int32_t before = b2GetNumAllocs();
    {
        // The first four elements fit in the stack's own storage, so no heap block exists until
        // the fifth is pushed.
        b2GrowableStack<int32_t, 4> stack;
        for (int32_t i = 0; i < 4; ++i)
            stack.Push(i);
        EXPECT_EQ(b2GetNumAllocs(), before);
        for (int32_t i = 4; i < 1000; ++i)
            stack.Push(i);
        // Doubling from 4 passes 512, which is too small for 1000 elements, and stops at 1024.
        EXPECT_EQ(stack.GetCapacity(), 1024);
        // Only the newest block is alive, so each growth must have released the heap block before
        // it.
        EXPECT_EQ(b2GetNumAllocs(), before + 1);
        for (int32_t i = 999; i >= 0; --i)
            ASSERT_EQ(stack.Pop(), i);
        EXPECT_EQ(stack.GetCount(), 0);
    }
    EXPECT_EQ(b2GetNumAllocs(), before);
}

TEST(PhysicsTree, AllocationsBalance)
{
    const int32_t before = b2GetNumAllocs();
    {
        Scene s;
        Lcg rng(3);
        buildRandom(&s, rng, 100);
        // The single block is the node array. A hundred leaves need 199 nodes, well above the
        // initial 16, so the array was replaced on the way without keeping an old one.
        EXPECT_EQ(b2GetNumAllocs(), before + 1);
    }
    EXPECT_EQ(b2GetNumAllocs(), before);
}

namespace
{

// Holds the four header values that Reset takes and a copy of every node.
struct Snapshot
{
    int32_t count, capacity, root, freeList;
    std::vector<b2TreeNode> nodes;
};

// Free nodes are saved along with live ones, because the free list is chained through them and
// decides which ids come next.
Snapshot save(const b2DynamicTree& tree)
{
    Snapshot s{tree.GetNodeCount(), tree.GetNodeCapacity(), tree.GetRoot(), tree.GetFreeList(), {}};
    for (int32_t i = 0; i < tree.GetNodeCapacity(); ++i)
        s.nodes.push_back(*tree.GetNode(i));
    return s;
}

// Reset and refill, the way a snapshot restore does it.
bool restore(const Snapshot& s, b2DynamicTree* tree)
{
    // The reset checks the header and provides the storage, so it has to succeed before any node
    // is written.
    if (!tree->Reset(s.count, s.capacity, s.root, s.freeList))
        return false;
    for (int32_t i = 0; i < s.capacity && i < static_cast<int32_t>(s.nodes.size()); ++i)
        *tree->GetNode(i) = s.nodes[static_cast<size_t>(i)];
    return true;
}

void expectSameNodes(const b2DynamicTree& a, const b2DynamicTree& b)
{
    // This stops the comparison when the capacities differ, since the loop would otherwise index b
    // past its last node.
    ASSERT_EQ(a.GetNodeCapacity(), b.GetNodeCapacity());
    EXPECT_EQ(a.GetRoot(), b.GetRoot());
    EXPECT_EQ(a.GetFreeList(), b.GetFreeList());
    EXPECT_EQ(a.GetNodeCount(), b.GetNodeCount());
    for (int32_t i = 0; i < a.GetNodeCapacity(); ++i)
    {
        const b2TreeNode& x = *a.GetNode(i);
        const b2TreeNode& y = *b.GetNode(i);
        ASSERT_EQ(x.aabb, y.aabb) << i;
        ASSERT_EQ(x.parent, y.parent) << i;
        ASSERT_EQ(x.child1, y.child1) << i;
        ASSERT_EQ(x.child2, y.child2) << i;
        ASSERT_EQ(x.height, y.height) << i;
    }
}

}  // namespace

TEST(PhysicsTree, RestoredTreeContinuesIdentically)
{
    Scene a;
    Lcg rng(17);
    buildRandom(&a, rng, 40);
    std::vector<int32_t> ids;
    for (const auto& [id, bx] : a.live)
        ids.push_back(id);
    // Removes 14 of the 40 proxies, so the free list jumps around the array and the test depends
    // on its order being restored.
    for (size_t i = 0; i < ids.size(); i += 3)
        a.tree.DestroyProxy(ids[i]);

    b2DynamicTree b;
    ASSERT_TRUE(restore(save(a.tree), &b));
    ASSERT_TRUE(b.Validate());
    expectSameNodes(a.tree, b);

    Lcg ops(99);
    for (int32_t i = 0; i < 60; ++i)
    {
        const b2AABB bx = randomBox(ops);
        // Equal ids show that both trees take nodes from their free lists in the same order.
        EXPECT_EQ(a.tree.CreateProxy(bx, nullptr), b.CreateProxy(bx, nullptr));
        const int32_t d = ops.range(0, 3) * kOne;
        const b2AABB moved = shifted(bx, d, -d);
        // Node 1 is the second leaf created and stands at index 1 of the sorted ids. The loop
        // above removed indices 0, 3, 6 and so on, so it is still a live leaf here.
        EXPECT_EQ(a.tree.MoveProxy(1, moved, b2Vec2(physics_test::fxRaw(d), physics_test::fxRaw(-d))),
                  b.MoveProxy(1, moved, b2Vec2(physics_test::fxRaw(d), physics_test::fxRaw(-d))));
    }
    expectSameNodes(a.tree, b);
    EXPECT_TRUE(b.Validate());
}

TEST(PhysicsTree, ResetRefusesImpossibleHeaders)
{
    struct Case
    {
        const char* name;
        int32_t count, capacity, root, freeList;
    };
    // A root or free list may be -1 or an index below the capacity. The rows test values just
    // outside these limits, as well as bad counts and capacities.
    const Case cases[] = {
        {"zero capacity", 0, 0, -1, -1},
        {"negative capacity", 0, -16, -1, -1},
        {"huge capacity", 0, b2DynamicTree::e_maxNodeCapacity + 1, -1, 0},
        {"negative count", -1, 16, -1, 0},
        {"count above capacity", 17, 16, 0, -1},
        {"root past end", 1, 16, 16, 1},
        {"root below null", 1, 16, -2, 1},
        {"free list past end", 1, 16, 0, 16},
        {"free list below null", 1, 16, 0, -7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2DynamicTree tree;
        // One leaf gives the tree a root other than null, so the checks below can tell an
        // untouched tree from a cleared one.
        tree.CreateProxy(box(0, 0, kOne, kOne), nullptr);
        const int32_t allocs = b2GetNumAllocs();
        EXPECT_FALSE(tree.Reset(c.count, c.capacity, c.root, c.freeList));
        // The refusal has to come before any allocation or release, and the old nodes must still
        // be usable afterwards.
        EXPECT_EQ(b2GetNumAllocs(), allocs);
        EXPECT_EQ(tree.GetNodeCapacity(), 16);
        EXPECT_EQ(tree.GetRoot(), 0);
        EXPECT_TRUE(tree.Validate());
    }
}

TEST(PhysicsTree, ValidateRejectsCorruptRestores)
{
    Scene src;
    Lcg rng(31);
    buildRandom(&src, rng, 12);
    // Removing a proxy puts used nodes at the front of the free list, so the damaged free-list
    // cases work on a chain that no longer runs in index order.
    src.tree.DestroyProxy(std::next(src.live.begin(), 4)->first);
    const Snapshot good = save(src.tree);
    const int32_t root = good.root;
    int32_t inner = -1;
    int32_t leaf = -1;
    // Picks the first leaf and the first inner node other than the root. The cases link the inner
    // node to the root in wrong ways, so the two must differ.
    for (int32_t i = 0; i < good.capacity; ++i)
    {
        const int32_t height = good.nodes[static_cast<size_t>(i)].height;
        if (height >= 1 && i != root && inner < 0)
            inner = i;
        if (height == 0 && leaf < 0)
            leaf = i;
    }
    const int32_t freeNode = good.freeList;
    ASSERT_GE(inner, 0);
    ASSERT_GE(leaf, 0);
    ASSERT_GE(freeNode, 0);

    // Returns a reference into the snapshot it is given, so an edit changes the copy made for the
    // case and not the saved original.
    auto node = [](Snapshot& s, int32_t i) -> b2TreeNode& { return s.nodes[static_cast<size_t>(i)]; };
    struct Case
    {
        const char* name;
        std::function<void(Snapshot&)> corrupt;
    };
    // Each case breaks one rule: links in range and matching both ways, heights and boxes derived
    // from the children, or a count and free list that account for every node.
    const Case cases[] = {
        {"child past end", [&](Snapshot& s) { node(s, root).child1 = s.capacity; }},
        {"negative child", [&](Snapshot& s) { node(s, inner).child2 = -5; }},
        {"same child twice", [&](Snapshot& s) { node(s, inner).child2 = node(s, inner).child1; }},
        {"child is the root", [&](Snapshot& s) { node(s, inner).child1 = root; }},
        {"wrong parent link", [&](Snapshot& s) { node(s, node(s, inner).child1).parent = root; }},
        {"root with a parent", [&](Snapshot& s) { node(s, root).parent = inner; }},
        {"leaf height 1", [&](Snapshot& s) { node(s, leaf).height = 1; }},
        {"leaf with one child", [&](Snapshot& s) { node(s, leaf).child2 = inner; }},
        {"inner height off", [&](Snapshot& s) { node(s, root).height += 1; }},
        {"inner box not the union", [&](Snapshot& s) { node(s, inner).aabb.lowerBound.x -= physics_test::fxRaw(1); }},
        {"free node height 0", [&](Snapshot& s) { node(s, freeNode).height = 0; }},
        {"free list loops", [&](Snapshot& s) { node(s, freeNode).next = freeNode; }},
        {"free list past end", [&](Snapshot& s) { node(s, freeNode).next = s.capacity + 3; }},
        {"free list into tree", [&](Snapshot& s) { node(s, freeNode).next = leaf; }},
        {"count one high", [&](Snapshot& s) { s.count += 1; }},
        {"count one low", [&](Snapshot& s) { s.count -= 1; }},
        {"free list cut short", [&](Snapshot& s) { s.freeList = b2_nullNode; }},
        {"root is a free node", [&](Snapshot& s) { s.root = freeNode; }},
        {"empty root, full count", [&](Snapshot& s) { s.root = b2_nullNode; }},
    };
    {
        // The undamaged snapshot must pass first. Otherwise every case below could be rejected for
        // a reason of its own.
        b2DynamicTree ok;
        ASSERT_TRUE(restore(good, &ok));
        ASSERT_TRUE(ok.Validate());
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Snapshot bad = good;
        c.corrupt(bad);
        b2DynamicTree tree;
        // Either step may do the rejecting. Bad links pass the header check and are left to
        // Validate, which does not run when the reset has already refused.
        EXPECT_FALSE(restore(bad, &tree) && tree.Validate());
    }
}
