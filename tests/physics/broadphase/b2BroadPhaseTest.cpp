/*
 * Exercises the broad phase from proxy creation to pair reporting. Creating, touching or moving a
 * proxy out of its fat box fills a slot in the move buffer; UpdatePairs queries the tree for the
 * buffered proxies, sorts the raw pairs, reports each distinct one through AddPair and empties the
 * move buffer. The small tests check this on hand-placed boxes whose user data point into a tag
 * array, so pairs can be compared as indices. Others cover buffer growth, refused counts,
 * validation and restoring a copy. The last one hashes a long pseudo-random run into a single
 * pinned value.
 */
#include "physics/broadphase/b2BroadPhase.h"
#include "physics/common/b2Settings.h"
#include "support/physics/BoxTestUtil.h"
#include "support/physics/PhysicsDigest.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace
{

using physics_test::box;
using physics_test::kOne;
using physics_test::Lcg;
using physics_test::randomVec;
using physics_test::shifted;

using PairList = std::vector<std::pair<int32_t, int32_t>>;

// User data are addresses in one tag array; pairs are logged as tag indices.
struct PairLog
{
    explicit PairLog(const int* tagBase) : base(tagBase) {}
    void AddPair(void* a, void* b)
    {
        // Pointer subtraction turns an address back into its index, for example &tags[3] - tags is
        // 3. It is only defined when the user data point into the array given to the constructor.
        pairs.emplace_back(static_cast<int32_t>(static_cast<const int*>(a) - base),
                           static_cast<int32_t>(static_cast<const int*>(b) - base));
    }
    const int* base;
    PairList pairs;
};

// Five unit-high boxes on a line: 0, 1 and 3 overlap each other, 3 reaches 2,
// 4 stands alone.
struct Fixture
{
    b2BroadPhase bp;
    int tags[64] = {};
    int32_t ids[5] = {};
    // In whole units the x spans are 0 to 1, 0.5 to 1.5, 10 to 11, 0.8 to 10.5 and 20 to 21. The
    // gaps between boxes that should not meet are far wider than the fat margins, so fattening
    // adds no pairs.
    const b2AABB boxes[5] = {
        box(0, 0, kOne, kOne),
        box(kOne / 2, 0, 3 * kOne / 2, kOne),
        box(10 * kOne, 0, 11 * kOne, kOne),
        box(4 * kOne / 5, 0, 21 * kOne / 2, kOne),
        box(20 * kOne, 0, 21 * kOne, kOne),
    };

    // Creation leaves five entries in the move buffer. Tests that want to see only their own
    // changes run update() once first.
    Fixture()
    {
        for (int32_t i = 0; i < 5; ++i)
            ids[i] = bp.CreateProxy(boxes[i], &tags[i]);
    }

    // Uses a new log for each pass, so the result holds just the pairs reported by this update and
    // not those of earlier ones.
    PairList update()
    {
        PairLog log(tags);
        bp.UpdatePairs(&log);
        return log.pairs;
    }
};

}  // namespace

TEST(PhysicsBroadPhase, ConstructorState)
{
    b2BroadPhase bp;
    EXPECT_EQ(bp.GetProxyCount(), 0);
    EXPECT_EQ(bp.GetMoveCapacity(), 16);
    EXPECT_EQ(bp.GetMoveCount(), 0);
    EXPECT_EQ(bp.GetPairCapacity(), 16);
    EXPECT_EQ(bp.GetPairCount(), 0);
    EXPECT_EQ(bp.GetTree().GetNodeCapacity(), 16);
    EXPECT_TRUE(bp.Validate());
}

TEST(PhysicsBroadPhase, NewPairsInAscendingProxyOrderOnce)
{
    Fixture f;
    EXPECT_EQ(f.bp.GetProxyCount(), 5);
    ASSERT_EQ(f.bp.GetMoveCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(f.bp.GetMoveBuffer()[i], f.ids[i]);
    // Creation order gives ascending proxy ids here.
    ASSERT_LT(f.ids[2], f.ids[3]);

    // The expected values are tag indices. They match the order of the proxy ids because the
    // fixture hands out tags and ids in the same rising order.
    EXPECT_EQ(f.update(), (PairList{{0, 1}, {0, 3}, {1, 3}, {2, 3}}));

    // Each pair was found from both sides; the buffer keeps the sorted raw list.
    EXPECT_EQ(f.bp.GetPairCount(), 8);
    // Four distinct pairs found twice make eight entries. After sorting, the two copies of a pair
    // sit side by side, so stepping by two compares them, and the smaller id comes first in each.
    const b2Pair* raw = f.bp.GetPairBuffer();
    for (int32_t i = 0; i < 8; i += 2)
    {
        EXPECT_EQ(raw[i].proxyIdA, raw[i + 1].proxyIdA);
        EXPECT_EQ(raw[i].proxyIdB, raw[i + 1].proxyIdB);
        EXPECT_LT(raw[i].proxyIdA, raw[i].proxyIdB);
    }
    EXPECT_EQ(f.bp.GetMoveCount(), 0);
    // The query id keeps the last proxy taken from the move buffer, which was filled in creation
    // order and so ends with the fifth proxy.
    EXPECT_EQ(f.bp.GetQueryProxyId(), f.ids[4]);

    // Nothing moved: nothing to report.
    EXPECT_TRUE(f.update().empty());
    EXPECT_TRUE(f.bp.Validate());
}

TEST(PhysicsBroadPhase, OrderFollowsProxyIdsNotUserData)
{
    // All three boxes coincide, so every combination is a pair. Sorted by proxy id they are (a,b),
    // (a,c), (b,c), which reads 7-5, 7-3, 5-3 in tags; sorting by user data address would put the
    // smaller tag first.
    b2BroadPhase bp;
    int tags[8] = {};
    // Tags run against the proxy ids.
    const int32_t a = bp.CreateProxy(box(0, 0, kOne, kOne), &tags[7]);
    const int32_t b = bp.CreateProxy(box(0, 0, kOne, kOne), &tags[5]);
    const int32_t c = bp.CreateProxy(box(0, 0, kOne, kOne), &tags[3]);
    ASSERT_LT(a, b);
    ASSERT_LT(b, c);
    PairLog log(tags);
    bp.UpdatePairs(&log);
    EXPECT_EQ(log.pairs, (PairList{{7, 5}, {7, 3}, {5, 3}}));
}

// Each case runs one action on a settled fixture and checks both how many move slots it used and
// which pairs the next update reports. Pairs already reported in the first update appear again
// when one of their proxies is back in the move buffer.
TEST(PhysicsBroadPhase, MoveBufferRules)
{
    struct Case
    {
        const char* name;
        std::function<void(Fixture&)> act;
        PairList expected;
        // Counts buffer slots, not distinct live proxies: a repeated touch takes another slot, and
        // a slot emptied by a destroy still counts.
        int32_t moveCount;  // before the update
    };
    const Case cases[] = {
        {"moved within fat box",
         [](Fixture& f) { f.bp.MoveProxy(f.ids[0], shifted(f.boxes[0], 3000, 0), b2Vec2(physics_test::fxRaw(3000), physics_test::fxRaw(0))); },
         {},
         0},
        {"moved out of fat box",
         [](Fixture& f) {
             // A quarter unit is 16384 raw, more than the fat margin of 6553, so the proxy is
             // reinserted and buffered. The 3000 raw of the case above stays inside the margin and
             // leaves the buffer empty.
             f.bp.MoveProxy(f.ids[0], shifted(f.boxes[0], kOne / 4, 0), b2Vec2(physics_test::fxRaw(kOne / 4), physics_test::fxRaw(0)));
         },
         {{0, 1}, {0, 3}},
         1},
        {"touched", [](Fixture& f) { f.bp.TouchProxy(f.ids[2]); }, {{2, 3}}, 1},
        {"created and destroyed",
         [](Fixture& f) {
             // The new proxy takes move slot 0. Destroying it writes the null id there without
             // lowering the count, so the update must skip the slot instead of querying a freed
             // node.
             const int32_t id = f.bp.CreateProxy(f.boxes[0], &f.tags[9]);
             f.bp.DestroyProxy(id);
             EXPECT_EQ(f.bp.GetMoveBuffer()[0], b2BroadPhase::e_nullProxy);
         },
         {},
         1},
        {"touched twice, then destroyed",
         [](Fixture& f) {
             // The slots hold proxies 3, 1, 3. Both entries of 3 must drop out on destruction,
             // leaving proxy 1, whose only remaining neighbour is 0.
             f.bp.TouchProxy(f.ids[3]);
             f.bp.TouchProxy(f.ids[1]);
             f.bp.TouchProxy(f.ids[3]);
             f.bp.DestroyProxy(f.ids[3]);
         },
         {{0, 1}},
         3},
        {"two moved that overlap",
         [](Fixture& f) {
             // Touched in the order 1, 0, yet the report starts with proxy 0 because it follows
             // the sorted pairs and not the buffer. Pair 0-1 is found from both sides and reported
             // once.
             f.bp.TouchProxy(f.ids[1]);
             f.bp.TouchProxy(f.ids[0]);
         },
         {{0, 1}, {0, 3}, {1, 3}},
         2},
        {"same proxy touched twice", [](Fixture& f) {
             // Touching does not look for an earlier entry, so the same proxy fills two slots. It
             // has no neighbours, hence no pairs.
             f.bp.TouchProxy(f.ids[4]);
             f.bp.TouchProxy(f.ids[4]);
         },
         {},
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Drains the five creation entries, so the move count checked below comes from the action
        // alone.
        f.update();
        c.act(f);
        EXPECT_EQ(f.bp.GetMoveCount(), c.moveCount);
        EXPECT_EQ(f.update(), c.expected);
        EXPECT_EQ(f.bp.GetMoveCount(), 0);
        EXPECT_TRUE(f.bp.Validate());
    }
}

TEST(PhysicsBroadPhase, BuffersDoubleWhenFull)
{
    b2BroadPhase bp;
    int tags[24] = {};
    for (int32_t i = 0; i < 16; ++i)
        bp.CreateProxy(box(0, 0, kOne, kOne), &tags[i]);
    // Sixteen entries fill the buffer exactly without growing it; the seventeenth is the one that
    // doubles it.
    EXPECT_EQ(bp.GetMoveCapacity(), 16);
    bp.CreateProxy(box(0, 0, kOne, kOne), &tags[16]);
    EXPECT_EQ(bp.GetMoveCapacity(), 32);
    EXPECT_EQ(bp.GetMoveCount(), 17);
    for (int32_t i = 17; i < 20; ++i)
        bp.CreateProxy(box(0, 0, kOne, kOne), &tags[i]);

    // 20 stacked proxies: 380 raw pairs, 190 distinct ones.
    PairLog log(tags);
    bp.UpdatePairs(&log);
    EXPECT_EQ(bp.GetPairCount(), 380);
    // The pair buffer starts at 16 and doubles until the 380 raw entries fit: 32, 64, 128, 256,
    // 512. The raw count is 20 proxies times 19 neighbours, as each pair is found from both ends.
    EXPECT_EQ(bp.GetPairCapacity(), 512);
    ASSERT_EQ(log.pairs.size(), 190u);
    // Proxy ids rise with the tags here, so the report is lexicographic.
    for (size_t i = 1; i < log.pairs.size(); ++i)
        EXPECT_LT(log.pairs[i - 1], log.pairs[i]);
    EXPECT_TRUE(bp.Validate());
}

TEST(PhysicsBroadPhase, TestOverlapUsesFatBoxes)
{
    b2BroadPhase bp;
    const int32_t a = bp.CreateProxy(box(0, 0, kOne, kOne), nullptr);
    // Fat boxes touch exactly: 1.0 + 0.1 == 1.2 - 0.1 in raw units.
    const int32_t b = bp.CreateProxy(box(kOne + 2 * 6553, 0, 2 * kOne, kOne), nullptr);
    // This box starts one raw unit further right than b, so its fat left edge is 72090 against a's
    // fat right edge of 72089. It also lies four units above a.
    const int32_t c = bp.CreateProxy(box(kOne + 2 * 6553 + 1, 5 * kOne, 2 * kOne, 6 * kOne), nullptr);
    EXPECT_TRUE(bp.TestOverlap(a, b));
    EXPECT_TRUE(bp.TestOverlap(b, a));
    EXPECT_FALSE(bp.TestOverlap(a, c));
}

TEST(PhysicsBroadPhase, ResetAndCountsAreBounded)
{
    Fixture f;
    f.update();
    struct Case
    {
        int32_t move, pair;
    };
    // Each row has one value out of range. A refusal must leave the old buffers in place, which
    // the unchanged capacity and the eight pairs of the first update show.
    const Case refused[] = {
        {0, 16}, {16, 0}, {-1, 16}, {16, b2BroadPhase::e_maxBufferCapacity + 1}};
    for (const Case& c : refused)
    {
        SCOPED_TRACE(testing::Message() << c.move << " " << c.pair);
        EXPECT_FALSE(f.bp.Reset(c.move, c.pair));
        EXPECT_EQ(f.bp.GetMoveCapacity(), 16);
        EXPECT_EQ(f.bp.GetPairCount(), 8);
    }

    // Capacities need not be powers of two. A successful reset drops both counts to zero, so
    // counts have to be set after it.
    ASSERT_TRUE(f.bp.Reset(40, 24));
    EXPECT_EQ(f.bp.GetMoveCapacity(), 40);
    EXPECT_EQ(f.bp.GetPairCapacity(), 24);
    EXPECT_EQ(f.bp.GetMoveCount(), 0);
    EXPECT_EQ(f.bp.GetPairCount(), 0);

    // A count may equal its capacity but not exceed it: 41 of 40 and 25 of 24 are refused, while
    // 40 and 24 are accepted below.
    EXPECT_FALSE(f.bp.SetMoveCount(41));
    EXPECT_FALSE(f.bp.SetMoveCount(-1));
    EXPECT_FALSE(f.bp.SetPairCount(25));
    EXPECT_FALSE(f.bp.SetProxyCount(-1));
    EXPECT_TRUE(f.bp.SetMoveCount(40));
    EXPECT_TRUE(f.bp.SetPairCount(24));
    // A zeroed move buffer names proxy 0, a live leaf.
    EXPECT_TRUE(f.bp.Validate());
}

TEST(PhysicsBroadPhase, ValidateRejectsBadRestoredBuffers)
{
    struct Case
    {
        const char* name;
        std::function<void(Fixture&)> corrupt;
    };
    // A move entry must be the null id or a live leaf. With five proxies the tree uses nine of its
    // sixteen nodes, so the root is an inner node and the free list is not empty, which gives the
    // cases real nodes of both wrong kinds.
    const Case cases[] = {
        {"move entry past the nodes", [](Fixture& f) { f.bp.GetMoveBuffer()[1] = 1000; }},
        {"move entry below null", [](Fixture& f) { f.bp.GetMoveBuffer()[0] = -2; }},
        {"move entry on an inner node",
         [](Fixture& f) { f.bp.GetMoveBuffer()[0] = f.bp.GetTree().GetRoot(); }},
        {"move entry on a free node",
         [](Fixture& f) { f.bp.GetMoveBuffer()[0] = f.bp.GetTree().GetFreeList(); }},
        {"proxy count off", [](Fixture& f) { f.bp.SetProxyCount(4); }},
        {"tree broken", [](Fixture& f) { f.bp.GetTree().GetNode(f.bp.GetTree().GetRoot())->height = 7; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.update();
        // Two touches put move slots 0 and 1 in use, the slots that the cases overwrite.
        f.bp.TouchProxy(f.ids[0]);
        f.bp.TouchProxy(f.ids[1]);
        // Checking the state before the damage ties the failure below to the corruption and not to
        // the setup.
        ASSERT_TRUE(f.bp.Validate());
        c.corrupt(f);
        EXPECT_FALSE(f.bp.Validate());
    }
}

TEST(PhysicsBroadPhase, RestoredCopyReportsTheSamePairs)
{
    Fixture a;
    a.update();
    // Moves box 4 from 20 to 11, so its fat left edge at about 10.9 meets box 2, which ends at
    // about 11.1, but not box 3 at about 10.6. The displacement passed is zero; passing -9 would
    // stretch the fat box 18 units further left, over the other boxes.
    a.bp.MoveProxy(a.ids[4], shifted(a.boxes[4], -9 * kOne, 0), b2Vec2());
    a.bp.TouchProxy(a.ids[0]);

    // Restore into a fresh broad phase the way a snapshot reader does.
    b2BroadPhase b;
    const b2DynamicTree& ta = a.bp.GetTree();
    b2DynamicTree& tb = b.GetTree();
    ASSERT_TRUE(tb.Reset(ta.GetNodeCount(), ta.GetNodeCapacity(), ta.GetRoot(), ta.GetFreeList()));
    for (int32_t i = 0; i < ta.GetNodeCapacity(); ++i)
        *tb.GetNode(i) = *ta.GetNode(i);
    // The buffers are sized before the counts are set, since a count above the capacity is refused
    // and a reset would clear counts set earlier.
    ASSERT_TRUE(b.Reset(a.bp.GetMoveCapacity(), a.bp.GetPairCapacity()));
    ASSERT_TRUE(b.SetProxyCount(a.bp.GetProxyCount()));
    ASSERT_TRUE(b.SetMoveCount(a.bp.GetMoveCount()));
    ASSERT_TRUE(b.SetPairCount(a.bp.GetPairCount()));
    b.SetQueryProxyId(a.bp.GetQueryProxyId());
    for (int32_t i = 0; i < a.bp.GetMoveCapacity(); ++i)
        b.GetMoveBuffer()[i] = a.bp.GetMoveBuffer()[i];
    for (int32_t i = 0; i < a.bp.GetPairCapacity(); ++i)
        b.GetPairBuffer()[i] = a.bp.GetPairBuffer()[i];
    ASSERT_TRUE(b.Validate());

    // The copied nodes still carry user data addresses in a's tag array, so the log of the copy
    // needs the same base.
    PairLog logB(a.tags);
    b.UpdatePairs(&logB);
    // The original is updated after its copy, which also shows that running the copy left the
    // original's buffers alone.
    EXPECT_EQ(a.update(), logB.pairs);
    EXPECT_EQ(logB.pairs, (PairList{{0, 1}, {0, 3}, {2, 4}}));
}

TEST(PhysicsBroadPhase, AllocationsBalance)
{
    const int32_t before = b2GetNumAllocs();
    {
        b2BroadPhase bp;
        int tags[40] = {};
        for (int32_t i = 0; i < 40; ++i)
            bp.CreateProxy(box(0, 0, kOne, kOne), &tags[i]);
        PairLog log(tags);
        bp.UpdatePairs(&log);
        // The three live blocks are the tree's nodes, the move buffer and the pair buffer. Forty
        // stacked proxies outgrow all three starting capacities, so an old block kept after growth
        // would raise the number.
        EXPECT_EQ(b2GetNumAllocs(), before + 3);
    }
    EXPECT_EQ(b2GetNumAllocs(), before);
}

namespace
{

using physics_test::Digest;

// Hashes tag indices instead of addresses, because addresses differ from run to run and would
// change the digest.
struct DigestPairs
{
    void AddPair(void* a, void* b)
    {
        hash->add(static_cast<int32_t>(static_cast<const int*>(a) - base));
        hash->add(static_cast<int32_t>(static_cast<const int*>(b) - base));
        ++count;
    }
    Digest* hash;
    const int* base;
    int64_t count;
};

struct DigestQuery
{
    // Returning true keeps the query going to the end. The ids are hashed as they arrive, so the
    // visiting order is part of the digest.
    bool QueryCallback(int32_t id)
    {
        hash->add(id);
        return true;
    }
    Digest* hash;
};

struct DigestRay
{
    // The id picks one of three answers: shorten the ray by a quarter, for example 65536 raw to
    // 49152, ignore the box with a negative value, or keep the current maximum. Hashing
    // maxFraction records how earlier answers affected later calls.
    b2Fixed RayCastCallback(const b2RayCastInput& input, int32_t id)
    {
        hash->add(id);
        hash->add(input.maxFraction.raw());
        switch (id % 3)
        {
        case 0:
            return input.maxFraction - physics_test::fxRaw(input.maxFraction.raw() >> 2);
        case 1:
            return physics_test::fxRaw(-kOne);
        default:
            return input.maxFraction;
        }
    }
    Digest* hash;
};

// A pinned sequence of creations, moves, touches and removals with regular
// pair updates, then box queries and ray casts over the final tree.
uint64_t broadPhaseDigest(bool* valid, int64_t* reported)
{
    Digest h;
    b2BroadPhase bp;
    // At most one proxy is created per step, so 1500 steps cannot run past the 2000 tags.
    static int tags[2000];
    std::vector<std::pair<int32_t, b2AABB>> live;
    int32_t created = 0;
    Lcg rng(2024);

    for (int32_t step = 0; step < 1500; ++step)
    {
        const int32_t op = rng.range(0, 9);
        // Creates until twenty proxies are live, which also keeps the index draw below from an
        // empty list. After that 0 to 2 create, 3 to 7 move, 8 touches and 9 destroys.
        if (live.size() < 20 || op < 3)
        {
            // Each number is drawn in its own statement. C++ does not fix the order in which
            // function arguments are evaluated, so drawing inside the call could give different
            // boxes with different compilers.
            const int32_t x = rng.range(-30 * kOne, 30 * kOne);
            const int32_t y = rng.range(-30 * kOne, 30 * kOne);
            const int32_t w = rng.range(kOne / 8, 4 * kOne);
            const int32_t hgt = rng.range(kOne / 8, 4 * kOne);
            const b2AABB b = box(x, y, x + w, y + hgt);
            live.emplace_back(bp.CreateProxy(b, &tags[created++]), b);
        }
        else
        {
            const size_t k = static_cast<size_t>(rng.range(0, static_cast<int32_t>(live.size()) - 1));
            if (op < 8)
            {
                // The shift grows from 0 for operation 3 to 4 for operation 7, cutting the range
                // from 65536 raw to 4096. The largest moves leave the fat box, while the smallest
                // are below its margin of 6553.
                const int32_t dx = rng.range(-kOne, kOne) >> (op - 3);
                const int32_t dy = rng.range(-kOne, kOne) >> (op - 3);
                live[k].second = shifted(live[k].second, dx, dy);
                bp.MoveProxy(live[k].first, live[k].second, b2Vec2(physics_test::fxRaw(dx), physics_test::fxRaw(dy)));
            }
            else if (op == 8)
            {
                bp.TouchProxy(live[k].first);
            }
            else
            {
                bp.DestroyProxy(live[k].first);
                // Erasing keeps the order of the remaining entries, on which the meaning of every
                // later index draw depends.
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }

        // Updates run after steps 24, 49 and so on up to 1499, so the last one follows the last
        // operation and the final state is recorded with an empty move buffer.
        if (step % 25 == 24)
        {
            DigestPairs pairs{&h, tags, 0};
            bp.UpdatePairs(&pairs);
            *reported += pairs.count;
            // The marker -1 is no tag index, so it separates the passes: moving a pair from one
            // update to the next changes the digest.
            h.add(-1);
        }
    }

    *valid = bp.Validate();
    const b2DynamicTree& tree = bp.GetTree();
    h.add(tree.GetRoot());
    h.add(tree.GetNodeCount());
    h.add(tree.GetNodeCapacity());
    h.add(tree.GetFreeList());
    h.add(tree.GetInsertionCount());
    h.add(tree.GetHeight());
    // Covers every slot up to the capacity, free nodes included, so a difference in node reuse
    // shows up even when the live tree looks the same.
    for (int32_t i = 0; i < tree.GetNodeCapacity(); ++i)
    {
        const b2TreeNode* n = tree.GetNode(i);
        h.add(n->aabb);
        h.add(n->parent);
        h.add(n->child1);
        h.add(n->child2);
        h.add(n->height);
    }
    h.add(bp.GetProxyCount());
    h.add(bp.GetMoveCount());
    h.add(bp.GetMoveCapacity());
    h.add(bp.GetPairCount());
    h.add(bp.GetPairCapacity());
    h.add(bp.GetQueryProxyId());
    for (int32_t i = 0; i < bp.GetMoveCount(); ++i)
        h.add(bp.GetMoveBuffer()[i]);
    for (int32_t i = 0; i < bp.GetPairCount(); ++i)
    {
        h.add(bp.GetPairBuffer()[i].proxyIdA);
        h.add(bp.GetPairBuffer()[i].proxyIdB);
    }

    for (int32_t q = 0; q < 100; ++q)
    {
        // Queries may start ten units left of and below the area where proxies are created, so
        // some cover little or nothing. A width or height of zero is possible too.
        const int32_t x = rng.range(-40 * kOne, 30 * kOne);
        const int32_t y = rng.range(-40 * kOne, 30 * kOne);
        DigestQuery query{&h};
        const int32_t w = rng.range(0, 20 * kOne);
        const int32_t hgt = rng.range(0, 20 * kOne);
        bp.Query(&query, box(x, y, x + w, y + hgt));
        h.add(-1);
    }

    for (int32_t r = 0; r < 60; ++r)
    {
        b2RayCastInput input;
        input.p1 = randomVec(rng, -40 * kOne, 40 * kOne);
        input.p2 = input.p1 + randomVec(rng, -50 * kOne, 50 * kOne);
        // The starting fraction lies between one half and one, so many rays already end before p2.
        input.maxFraction = physics_test::fxRaw(rng.range(kOne / 2, kOne));
        DigestRay ray{&h};
        bp.RayCast(&ray, input);
        h.add(-1);
    }
    return h.value();
}

}  // namespace

// The same value must come out with every compiler and optimisation level.
TEST(PhysicsDigestTree, PinnedSequence)
{
    bool valid = false;
    int64_t reported = 0;
    EXPECT_EQ(broadPhaseDigest(&valid, &reported), 0x847b57eb177dfd76ull);
    EXPECT_TRUE(valid);
    // A run that found no pairs would give a stable digest as well, so this makes sure that the
    // sequence produced real work.
    EXPECT_GT(reported, 1000);
}
