/*
 * Times the collision routines on shapes and poses fixed in the code: polygon and edge manifolds,
 * distance, time of impact and overlap. Shapes, transforms and sweeps are built before the timed
 * loop, so the loop holds little besides the calls under test. Numbers are raw 16.16 values, 65536
 * to the unit, and angles are radians in the same scale. Results go to DoNotOptimize so that the
 * compiler can't drop the work. Benchmarks that walk an array of poses report items per second,
 * counting one item per pair.
 */
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/b2Collision.h"
#include "physics/collision/b2Distance.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/collision/b2TimeOfImpact.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Takes the raw bits, not a whole number: fixed(32768) is 0.5 and fixed(65536) is 1.
b2Fixed fixed(int32_t raw)
{
    return b2Fixed::fromRaw(raw);
}

// Regular polygon of `count` vertices and circumradius 1 (rounded hull).
b2PolygonShape regularPolygon(int32_t count)
{
    b2Vec2 pts[b2_maxPolygonVertices];
    for (int32_t i = 0; i < count; ++i)
    {
        // Dividing before multiplying keeps the product within one full turn and makes the steps
        // equal. With two pi at about 411775 raw and 4 vertices, the step is 102943. A count of
        // zero would divide by zero, and one above b2_maxPolygonVertices would overrun pts.
        const b2Fixed angle = fixed(b2_twoPi.raw() / count * i);
        pts[i].Set(b2Cos(angle), b2Sin(angle));
    }
    b2PolygonShape p;
    p.Set(pts, count);
    return p;
}

b2Transform at(int32_t x, int32_t y, int32_t angle)
{
    b2Transform xf;
    xf.Set(b2Vec2(fixed(x), fixed(y)), fixed(angle));
    return xf;
}

// B placed along A's first face normal at `gap` (raw) between the faces,
// turned by pi plus `turn` so that a face of B looks back at A.
b2Transform facing(int32_t count, int32_t gap, int32_t turn)
{
    // regularPolygon puts its first vertex at angle 0 and the next at 2 pi / count, so the normal
    // of the face between them points along pi / count. With circumradius 1 that face lies cos(pi
    // / count) from the centre. For 4 vertices this is about 0.707, so the centres stand 1.414
    // plus the gap apart.
    const b2Fixed phi = fixed(b2_pi.raw() / count);
    const b2Fixed inradius = b2Cos(phi);
    const b2Fixed distance = fixed(2 * inradius.raw() + gap);
    b2Transform xf;
    xf.Set(b2Vec2(distance * b2Cos(phi), distance * b2Sin(phi)), fixed(b2_pi.raw() + turn));
    return xf;
}

// Polygon pairs as the contact solver sees them: faces resting on each other
// (two points), slightly turned, touching at a corner, and just out of reach.
void BM_CollidePolygons(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    const b2PolygonShape a = regularPolygon(count);
    const b2PolygonShape b = regularPolygon(count);
    const b2Transform xfA = at(0, 0, 0);
    // A gap of -600 sinks the faces about 0.009 units into each other, and a turn of 3000 is about
    // 0.046 radians. The turn of pi / count points a vertex of B at A. That vertex reaches 1 from
    // B's centre instead of cos(pi / count), so at gap 0 it lies about 0.29 deep for 4 vertices.
    const b2Transform xfs[] = {facing(count, -600, 0), facing(count, -600, 3000),
                               facing(count, 0, b2_pi.raw() / count), facing(count, 2000, 0)};
    int64_t points = 0;
    b2Manifold m{};
    for (auto _ : state)
    {
        for (const b2Transform& xfB : xfs)
        {
            b2CollidePolygons(&m, &a, xfA, &b, xfB);
            points += m.pointCount;
            benchmark::DoNotOptimize(m);
        }
    }
    // The 4 is the length of xfs, here and in the counter below; change them together.
    state.SetItemsProcessed(state.iterations() * 4);
    // Mean manifold points per pair. It depends on the geometry and not on speed, so a shift means
    // that the collision results changed.
    state.counters["points/call"] = benchmark::Counter(static_cast<double>(points) /
                                                       static_cast<double>(state.iterations() * 4));
}
BENCHMARK(BM_CollidePolygons)->Arg(3)->Arg(4)->Arg(8);

void BM_CollidePolygonsWithWorldManifold(benchmark::State& state)
{
    b2PolygonShape a;
    a.SetAsBox(fixed(65536), fixed(32768));
    const b2PolygonShape b = a;
    const b2Transform xfA = at(0, 0, 0);
    // The boxes are 0.5 high either side of their centres, and B's centre is about 0.977 above
    // A's, so they overlap slightly.
    const b2Transform xfB = at(30000, 64000, 3000);
    b2Manifold m{};
    b2WorldManifold wm{};
    for (auto _ : state)
    {
        b2CollidePolygons(&m, &a, xfA, &b, xfB);
        // Reads the manifold just written, so it has to follow the collide call and use the same
        // transforms.
        wm.Initialize(&m, xfA, a.m_radius, xfB, b.m_radius);
        benchmark::DoNotOptimize(wm);
    }
}
BENCHMARK(BM_CollidePolygonsWithWorldManifold);

void BM_CollideEdgeAndPolygon(benchmark::State& state)
{
    b2EdgeShape e;
    e.Set(b2Vec2(fixed(-131072), fixed(0)), b2Vec2(fixed(131072), fixed(0)));
    // Neighbour vertices beyond both ends of the edge, which runs from -2 to 2. The two flags
    // below make them count, so the routine has to take the adjoining edges into account.
    e.m_vertex0.Set(fixed(-262144), fixed(10000));
    e.m_vertex3.Set(fixed(262144), fixed(-10000));
    e.m_hasVertex0 = true;
    e.m_hasVertex3 = true;
    b2PolygonShape box;
    box.SetAsBox(fixed(32768), fixed(32768));
    const b2Transform xfA = at(0, 0, 0);
    const b2Transform xfB = at(10000, 32000, 2000);
    b2Manifold m{};
    for (auto _ : state)
    {
        b2CollideEdgeAndPolygon(&m, &e, xfA, &box, xfB);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_CollideEdgeAndPolygon);

void BM_DistancePolygons(benchmark::State& state)
{
    const b2PolygonShape a = regularPolygon(8);
    const b2PolygonShape b = regularPolygon(8);
    b2DistanceInput in;
    in.proxyA.Set(&a, 0);
    in.proxyB.Set(&b, 0);
    in.transformA = at(0, 0, 0);
    // The centres are about 3.15 apart and the circumradii add up to 2, so the polygons are
    // clearly separated.
    in.transformB = at(200000, 50000, 12000);
    in.useRadii = true;
    for (auto _ : state)
    {
        b2SimplexCache cache;
        // An empty cache makes the call start cold; one kept between rounds would let it start
        // from the previous answer.
        cache.count = 0;
        b2DistanceOutput out;
        b2Distance(&out, &cache, &in);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DistancePolygons);

void BM_TimeOfImpactBoxes(benchmark::State& state)
{
    b2PolygonShape box;
    box.SetAsBox(fixed(32768), fixed(32768));
    b2TOIInput in;
    in.proxyA.Set(&box, 0);
    in.proxyB.Set(&box, 0);
    in.sweepA = b2Sweep();
    in.sweepB = b2Sweep();
    // B crosses ten units in one step, from x = 5 to x = -5, while turning to about 0.46 radians.
    // tMax of 65536 is 1, the whole step.
    in.sweepB.c0.Set(fixed(5 * 65536), fixed(20000));
    in.sweepB.c.Set(fixed(-5 * 65536), fixed(-20000));
    in.sweepB.a = fixed(30000);
    in.tMax = fixed(65536);
    for (auto _ : state)
    {
        b2TOIOutput out;
        b2TimeOfImpact(&out, &in);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_TimeOfImpactBoxes);

}  // namespace

// Sensor overlap tests as battles make them: a trapezoid area and unit-sized
// hulls, overlapping, grazing and apart, at several turns.
void BM_TestOverlapPolygons(benchmark::State& state)
{
    // With its first vertex on the x axis, this square stands on a corner.
    const b2PolygonShape area = regularPolygon(4);
    const b2PolygonShape hull = regularPolygon(6);
    const b2Transform xfA = at(0, 0, 0);
    b2Transform xfs[12];
    // x grows from about 0.61 to 2.12 units. The circumradii add up to 2, so the last pose is
    // certainly apart.
    for (int32_t i = 0; i < 12; ++i)
        xfs[i] = at(40000 + 9000 * i, 3000 * (i % 5), 17000 * i);
    for (auto _ : state)
    {
        int32_t hits = 0;
        for (const b2Transform& xfB : xfs)
            hits += b2TestOverlap(&area, 0, &hull, 0, xfA, xfB) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * 12);
}
BENCHMARK(BM_TestOverlapPolygons);

// Ground pairs of the continuous pass: a hull moving and turning a little
// over an edge of still ground, resting, sinking in, lifting off, landing.
void BM_TimeOfImpactOverGround(benchmark::State& state)
{
    b2EdgeShape ground;
    ground.Set(b2Vec2(fixed(-8 * 65536), fixed(0)), b2Vec2(fixed(8 * 65536), fixed(3000)));
    const b2PolygonShape hull = regularPolygon(6);
    b2TOIInput inputs[8];
    for (int32_t i = 0; i < 8; ++i)
    {
        b2TOIInput& in = inputs[i];
        in.proxyA.Set(&ground, 0);
        in.proxyB.Set(&hull, 0);
        in.sweepA = b2Sweep();
        in.sweepB = b2Sweep();
        // Runs from 52500 to 70000 raw. An unturned hexagon's lower face is about 56756 below its
        // centre, so low values start in the ground and high ones above it.
        const int32_t lift = 60000 + 2500 * (i - 3);
        in.sweepB.c0.Set(fixed(-4 * 65536 + 50000 * i), fixed(lift));
        // The hull drifts 1500 raw to the right and drops 0, 1200 or 2400, depending on i % 3.
        in.sweepB.c.Set(fixed(-4 * 65536 + 50000 * i + 1500), fixed(lift - 1200 * (i % 3)));
        in.sweepB.a0 = fixed(4000 * i);
        in.sweepB.a = fixed(4000 * i + 300);
        in.tMax = fixed(65536);
    }
    for (auto _ : state)
    {
        for (const b2TOIInput& in : inputs)
        {
            b2TOIOutput out;
            b2TimeOfImpact(&out, &in);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_TimeOfImpactOverGround);
