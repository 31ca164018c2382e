// Dynamic tree and broad phase with a few thousand proxies: insertion,
// moving, box queries, ray casts and one pair update per simulated step.

#include "physics/broadphase/b2BroadPhase.h"
#include "physics/broadphase/b2DynamicTree.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

// The raw value of 1.0 in 16.16 fixed point. Sizes and steps below are raw values, so 6553 is just
// under 0.1.
constexpr int32_t kOne = 65536;

// A linear congruential generator. The same seed gives the same boxes on every platform, which the
// standard library's distributions do not promise.
class Lcg
{
public:
    explicit Lcg(uint64_t seed) : m_state(seed) {}
    int32_t range(int32_t lo, int32_t hi)
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        const uint32_t r = static_cast<uint32_t>(m_state >> 33);
        // Both ends are included: for range(-2, 2) the remainder is taken by 5, giving 0 to 4, and
        // the result is -2 to 2. hi must not be below lo, and hi - lo + 1 must fit in 32 bits. The
        // remainder uses the state's upper 31 bits, since the low bits of such a generator repeat
        // in short cycles.
        return lo + static_cast<int32_t>(r % static_cast<uint32_t>(hi - lo + 1));
    }

private:
    uint64_t m_state;
};

// Each component in [-r, r], x drawn first.
b2Vec2 randomVec(Lcg& rng, int32_t r)
{
    // Two named locals fix the order of the draws; as arguments of one call they could be
    // evaluated in either order.
    const int32_t x = rng.range(-r, r);
    const int32_t y = rng.range(-r, r);
    return b2Vec2(b2Fixed::fromRaw(x), b2Fixed::fromRaw(y));
}

// Takes raw values, with x and y as the lower corner. w and h must not be negative, or the bounds
// would be inverted.
b2AABB box(int32_t x, int32_t y, int32_t w, int32_t h)
{
    b2AABB b;
    b.lowerBound = b2Vec2(b2Fixed::fromRaw(x), b2Fixed::fromRaw(y));
    b.upperBound = b2Vec2(b2Fixed::fromRaw(x + w), b2Fixed::fromRaw(y + h));
    return b;
}

// Boxes about one unit wide scattered over a field sized so that each
// overlaps a handful of others, as in a crowded battle.
std::vector<b2AABB> makeBoxes(int32_t count, uint64_t seed)
{
    Lcg rng(seed);
    // Half the field's width, 1/32 unit per box: 1000 boxes lie within 31.25 units of the centre
    // on each axis, 4000 within 125.
    const int32_t extent = kOne / 32 * count;
    std::vector<b2AABB> boxes;
    boxes.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t x = rng.range(-extent, extent);
        const int32_t y = rng.range(-extent, extent);
        const int32_t w = rng.range(kOne / 2, 2 * kOne);
        const int32_t h = rng.range(kOne / 2, 2 * kOne);
        boxes.push_back(box(x, y, w, h));
    }
    return boxes;
}

// Returning true keeps the query going; false would end it at the first hit and leave most of the
// work untimed.
struct CountQuery
{
    bool QueryCallback(int32_t)
    {
        ++hits;
        return true;
    }
    int64_t hits = 0;
};

// Returning the ray's own maxFraction leaves it at full length, so the cast visits each leaf along
// it. A smaller value would clip the ray and 0 would stop it.
struct CountRay
{
    b2Fixed RayCastCallback(const b2RayCastInput& input, int32_t)
    {
        ++hits;
        return input.maxFraction;
    }
    int64_t hits = 0;
};

// Stands in for the contact manager and just counts. The proxies here carry null user data, so the
// arguments hold nothing to read.
struct CountPairs
{
    void AddPair(void*, void*) { ++pairs; }
    int64_t pairs = 0;
};

void BM_TreeCreate(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<b2AABB> boxes = makeBoxes(n, 1);
    for (auto _ : state)
    {
        b2DynamicTree tree;
        for (const b2AABB& b : boxes)
            tree.CreateProxy(b, nullptr);
        benchmark::DoNotOptimize(tree.GetRoot());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TreeCreate)->Arg(1000)->Arg(4000);

void BM_TreeMove(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    // Not const: the boxes keep their moved positions from pass to pass. ids[i] is the proxy of
    // boxes[i], and the two must stay in step.
    std::vector<b2AABB> boxes = makeBoxes(n, 2);
    b2DynamicTree tree;
    std::vector<int32_t> ids;
    for (const b2AABB& b : boxes)
        ids.push_back(tree.CreateProxy(b, nullptr));
    Lcg rng(3);
    for (auto _ : state)
    {
        // Steps of up to 0.1 per axis: most stay in their fat box, some leave.
        for (int32_t i = 0; i < n; ++i)
        {
            const b2Vec2 d = randomVec(rng, 6553);
            b2AABB& b = boxes[static_cast<size_t>(i)];
            b.lowerBound += d;
            b.upperBound += d;
            // The tree gets the box at its new place together with the step that led there, which
            // it uses to stretch the fat box ahead of the motion.
            tree.MoveProxy(ids[static_cast<size_t>(i)], b, d);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TreeMove)->Arg(1000)->Arg(4000);

void BM_TreeQuery(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<b2AABB> boxes = makeBoxes(n, 4);
    b2DynamicTree tree;
    for (const b2AABB& b : boxes)
        tree.CreateProxy(b, nullptr);
    // The field shrinks with the count, so these 256 boxes lie within 8 units of the centre and
    // query the middle of the larger field.
    const std::vector<b2AABB> queries = makeBoxes(256, 5);
    CountQuery counter;
    for (auto _ : state)
    {
        for (const b2AABB& q : queries)
            tree.Query(&counter, q);
    }
    // The hits are used after the loop so that the compiler cannot drop the queries.
    benchmark::DoNotOptimize(counter.hits);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
}
BENCHMARK(BM_TreeQuery)->Arg(1000)->Arg(4000);

void BM_TreeRayCast(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<b2AABB> boxes = makeBoxes(n, 6);
    b2DynamicTree tree;
    for (const b2AABB& b : boxes)
        tree.CreateProxy(b, nullptr);
    Lcg rng(7);
    std::vector<b2RayCastInput> rays(256);
    for (b2RayCastInput& r : rays)
    {
        // Starts reach 40 units from the centre on each axis, so with 1000 boxes, which end near
        // 31, some rays begin outside the field.
        r.p1 = randomVec(rng, 40 * kOne);
        r.p2 = r.p1 + randomVec(rng, 20 * kOne);
        // A fraction of 1 casts the whole segment from p1 to p2.
        r.maxFraction = b2Fixed::fromRaw(kOne);
    }
    CountRay counter;
    for (auto _ : state)
    {
        for (const b2RayCastInput& r : rays)
            tree.RayCast(&counter, r);
    }
    benchmark::DoNotOptimize(counter.hits);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rays.size()));
}
BENCHMARK(BM_TreeRayCast)->Arg(1000)->Arg(4000);

// One world step's worth: every proxy moves a little, then pairs update.
void BM_BroadPhaseStep(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<b2AABB> boxes = makeBoxes(n, 8);
    b2BroadPhase bp;
    std::vector<int32_t> ids;
    for (const b2AABB& b : boxes)
        ids.push_back(bp.CreateProxy(b, nullptr));
    CountPairs counter;
    // New proxies all count as moved, so this first update works through them before timing
    // starts. The timed updates then look at proxies the moves pushed out of their fat boxes.
    bp.UpdatePairs(&counter);
    Lcg rng(9);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            // Up to about 0.046 units per axis, less than half the step in BM_TreeMove, so fewer
            // proxies leave their fat box in a pass.
            const b2Vec2 d = randomVec(rng, 3000);
            b2AABB& b = boxes[static_cast<size_t>(i)];
            b.lowerBound += d;
            b.upperBound += d;
            bp.MoveProxy(ids[static_cast<size_t>(i)], b, d);
        }
        bp.UpdatePairs(&counter);
    }
    benchmark::DoNotOptimize(counter.pairs);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BroadPhaseStep)->Arg(1000)->Arg(4000);

}  // namespace
