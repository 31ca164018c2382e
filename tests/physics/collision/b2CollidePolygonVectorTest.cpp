// The polygon narrow phase has a vector path beside the scalar one. Both
// must give the same bits, so these tests run the same inputs with the
// vector units switched on and off and compare everything that comes out.

#include "physics/collision/b2Collision.h"
#include "physics/collision/b2Distance.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/common/b2VectorUnits.h"

#include "support/physics/FixedTestUtil.h"
#include "support/physics/SceneTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

using namespace physics_test;

namespace {

// Restores the switch however the test ends.
class VectorUnitsOnOff : public ::testing::Test
{
protected:
    // The switch outlives a single test, and PolygonManifoldsAgreeOnRandomPairs, for one, finishes
    // with it off. TearDown also runs when an ASSERT leaves the test body early, so later tests
    // start with the vector units on again.
    void TearDown() override { b2SetVectorUnitsEnabled(true); }
};

// Sets the switch and leaves it that way, so a caller must not assume the earlier setting
// afterwards. The manifold starts zeroed, so a field that neither path writes compares equal.
b2Manifold collidePolygonsWith(bool vectorUnits, const b2PolygonShape& a, const b2Transform& xfA,
                               const b2PolygonShape& b, const b2Transform& xfB)
{
    b2SetVectorUnitsEnabled(vectorUnits);
    b2Manifold m{};
    b2CollidePolygons(&m, &a, xfA, &b, xfB);
    return m;
}

// Takes the vector result first and the scalar one second. An ASSERT returns only from this
// helper: a differing point count skips the remaining comparisons for that trial, while the
// caller's loop carries on with the next. With no points on either side the other fields carry no
// meaning and are not compared.
void expectSameManifold(const b2Manifold& v, const b2Manifold& s, int32_t trial)
{
    ASSERT_EQ(v.pointCount, s.pointCount) << "trial " << trial;
    if (s.pointCount == 0)
        return;
    EXPECT_EQ(v.type, s.type) << "trial " << trial;
    EXPECT_EQ(v.localNormal.x, s.localNormal.x) << "trial " << trial;
    EXPECT_EQ(v.localNormal.y, s.localNormal.y) << "trial " << trial;
    EXPECT_EQ(v.localPoint.x, s.localPoint.x) << "trial " << trial;
    EXPECT_EQ(v.localPoint.y, s.localPoint.y) << "trial " << trial;
    for (int32_t i = 0; i < s.pointCount; ++i)
    {
        EXPECT_EQ(v.points[i].localPoint.x, s.points[i].localPoint.x) << "trial " << trial;
        EXPECT_EQ(v.points[i].localPoint.y, s.points[i].localPoint.y) << "trial " << trial;
        // The key covers all four id bytes at once, so a swapped feature index or type shows even
        // where the points coincide.
        EXPECT_EQ(v.points[i].id.key, s.points[i].id.key) << "trial " << trial;
    }
}

// Boxes and hulls of 3 to 8 vertices, often overlapping.
void makeOrdinaryPolygon(Rng& rng, b2PolygonShape* p)
{
    if (rng.range(0, 2) == 0)
    {
        const b2Fixed hx = rng.fixedIn(0.05, 2.0);
        p->SetAsBox(hx, rng.fixedIn(0.05, 2.0));
        return;
    }
    b2Vec2 pts[b2_maxPolygonVertices];
    // This is the number of points offered, not the final vertex count. Set builds the convex
    // hull, and points that fall inside it are dropped.
    const int32_t count = rng.range(3, b2_maxPolygonVertices);
    for (int32_t i = 0; i < count; ++i)
        pts[i] = rng.vecIn(-1.5, 1.5);
    p->Set(pts, count);
}

// Any bits at all: wrapped sums and products, ties and degenerate faces
// must come out alike too.
void makeArbitraryPolygon(Rng& rng, b2PolygonShape* p)
{
    // Writes the members directly instead of calling Set, which would build a proper hull.
    // Vertices, normals and tangents are therefore unrelated to one another, and the result is
    // good only for comparing the two paths, not for judging a contact.
    p->m_count = rng.range(1, b2_maxPolygonVertices);
    // Fills every slot, not just the first m_count. DistancesAgreeOnRandomPairs raises m_count
    // afterwards and depends on the extra slots holding set values.
    for (int32_t i = 0; i < b2_maxPolygonVertices; ++i)
    {
        // Small values now and then, so ties and exact zeros occur.
        const int32_t span = rng.range(0, 3) == 0 ? 3 : kMax;
        // Two draws may share a statement here, unlike in the digest test. The order may vary
        // between compilers, but both paths are given the same finished polygon and no pinned
        // number depends on it.
        p->m_vertices[i] = vecRaw(rng.nextIn(span), rng.nextIn(span));
        p->m_normals[i] = vecRaw(rng.nextIn(span), rng.nextIn(span));
        p->m_tangents[i] = vecRaw(rng.nextIn(span), rng.nextIn(span));
    }
    // The inner draw picks the span and the outer one the value, so small radii turn up about as
    // often as ones from the full range.
    p->m_radius = raw(rng.nextIn(rng.range(0, 1) == 0 ? 1000 : kMax));
}

b2Transform arbitraryTransform(Rng& rng)
{
    b2Transform xf;
    xf.p = vecRaw(rng.nextInt(), rng.nextInt());
    // Sine and cosine are drawn independently, so this is generally not a rotation. That is fine,
    // since the tests ask only that both paths agree.
    xf.q.s = raw(rng.nextInt());
    xf.q.c = raw(rng.nextInt());
    return xf;
}

TEST_F(VectorUnitsOnOff, PolygonManifoldsAgreeOnRandomPairs)
{
    struct Kind
    {
        const char* name;
        bool arbitrary;
        // Guards against an empty pass: if hardly any pair touched, the manifolds would agree
        // merely by having no points. Ordinary shapes must touch in at least 1000 of 20000 trials,
        // one in twenty. Arbitrary bits promise no contact, so their minimum is 0.
        int32_t minTouching;
    };
    const Kind kinds[] = {
        {"boxes and hulls", false, 1000},
        {"arbitrary bits", true, 0},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        // Reseeded for each kind, so changing one kind's draws leaves the other's input as it was.
        Rng rng(0x5eed1234u);
        int32_t touching = 0;
        for (int32_t trial = 0; trial < 20000; ++trial)
        {
            b2PolygonShape a;
            b2PolygonShape b;
            b2Transform xfA;
            b2Transform xfB;
            if (kind.arbitrary)
            {
                makeArbitraryPolygon(rng, &a);
                makeArbitraryPolygon(rng, &b);
                xfA = arbitraryTransform(rng);
                xfB = arbitraryTransform(rng);
            }
            else
            {
                makeOrdinaryPolygon(rng, &a);
                makeOrdinaryPolygon(rng, &b);
                const b2Vec2 pA = rng.vecIn(-2, 2);
                xfA = rotatedAt(pA, rng.fixedIn(-4, 4));
                const b2Vec2 pB = rng.vecIn(-2, 2);
                xfB = rotatedAt(pB, rng.fixedIn(-4, 4));
            }
            const b2Manifold vector = collidePolygonsWith(true, a, xfA, b, xfB);
            const b2Manifold scalar = collidePolygonsWith(false, a, xfA, b, xfB);
            expectSameManifold(vector, scalar, trial);
            if (scalar.pointCount > 0)
                ++touching;
        }
        EXPECT_GE(touching, kind.minTouching);
    }
}

TEST_F(VectorUnitsOnOff, PolygonBoundsAgreeOnRandomShapes)
{
    Rng rng(0xa4b5u);
    for (int32_t trial = 0; trial < 20000; ++trial)
    {
        b2PolygonShape p;
        // Odd trials use arbitrary bits and even ones ordinary shapes, 10000 of each.
        const bool arbitrary = trial % 2 == 1;
        if (arbitrary)
            makeArbitraryPolygon(rng, &p);
        else
            makeOrdinaryPolygon(rng, &p);
        const b2Transform xf = arbitrary ? arbitraryTransform(rng) : rotatedAt(rng.vecIn(-50, 50), rng.fixedIn(-4, 4));

        b2AABB box[2];
        // The loop index serves as both the switch setting and the result slot: box[0] is scalar
        // and box[1] is vector. The ASSERTs below sit in the test body itself, so the first
        // mismatch ends the test.
        for (int32_t on = 0; on < 2; ++on)
        {
            b2SetVectorUnitsEnabled(on == 1);
            p.ComputeAABB(&box[on], xf, 0);
        }
        ASSERT_EQ(box[1].lowerBound.x, box[0].lowerBound.x) << "trial " << trial;
        ASSERT_EQ(box[1].lowerBound.y, box[0].lowerBound.y) << "trial " << trial;
        ASSERT_EQ(box[1].upperBound.x, box[0].upperBound.x) << "trial " << trial;
        ASSERT_EQ(box[1].upperBound.y, box[0].upperBound.y) << "trial " << trial;
    }
}

// The distance search picks hull support points on the vector units: the
// points, distance, passes and cache must match, as must the sensor verdict,
// for hulls against hulls and against an edge, with arbitrary bits too
// (wrapped dot products, ties between vertices).
TEST_F(VectorUnitsOnOff, DistancesAgreeOnRandomPairs)
{
    Rng rng(0xd157u);
    b2EdgeShape edge;
    // One fixed, slightly sloping edge serves all trials; the variety comes from the transforms
    // and from polygon b.
    edge.Set(vec(-2, 0), vec(2, 0.25));
    for (int32_t trial = 0; trial < 20000; ++trial)
    {
        b2PolygonShape a, b;
        // Three remainders of the trial number choose the case: by 3 for arbitrary bits, by 4 for
        // the edge as shape A and by 2 for the radii. Trial 5 is arbitrary, against the edge,
        // without radii; trial 8 is arbitrary, hull against hull, with radii. The pattern repeats
        // every 12 trials.
        const bool arbitrary = trial % 3 == 2;
        if (arbitrary)
        {
            makeArbitraryPolygon(rng, &a);
            makeArbitraryPolygon(rng, &b);
            // Hull proxies only: fewer vertices make other kinds of proxy.
            a.m_count = rng.range(3, b2_maxPolygonVertices);
            b.m_count = rng.range(3, b2_maxPolygonVertices);
        }
        else
        {
            makeOrdinaryPolygon(rng, &a);
            makeOrdinaryPolygon(rng, &b);
        }
        const b2Transform xfA = arbitrary ? arbitraryTransform(rng) : rotatedAt(rng.vecIn(-5, 5), rng.fixedIn(-4, 4));
        // Ordinary pairs place B within 3 units of A on each axis, so that overlapping and near
        // pairs both turn up. Drawing B's position independently would leave most pairs far apart.
        const b2Transform xfB = arbitrary ? arbitraryTransform(rng)
                                          : rotatedAt(xfA.p + rng.vecIn(-3, 3), rng.fixedIn(-4, 4));
        // Polygon a has been drawn even when the edge takes its place, so this choice does not
        // shift the generator for later trials.
        const b2Shape* shapeA = trial % 4 == 1 ? static_cast<const b2Shape*>(&edge) : &a;

        b2DistanceOutput out[2];
        b2SimplexCache cache[2];
        bool overlap[2];
        for (int32_t on = 0; on < 2; ++on)
        {
            b2SetVectorUnitsEnabled(on == 1);
            b2DistanceInput in;
            in.proxyA.Set(shapeA, 0);
            in.proxyB.Set(&b, 0);
            in.transformA = xfA;
            in.transformB = xfB;
            in.useRadii = trial % 2 == 0;
            // Each run has its own cache and starts it empty. Sharing one would let the second run
            // begin from the first one's simplex, and the iteration counts could then differ
            // without any fault in the arithmetic.
            cache[on].count = 0;
            b2Distance(&out[on], &cache[on], &in);
            overlap[on] = b2TestOverlap(shapeA, 0, &b, 0, xfA, xfB);
        }
        ASSERT_EQ(out[1].pointA, out[0].pointA) << "trial " << trial;
        ASSERT_EQ(out[1].pointB, out[0].pointB) << "trial " << trial;
        ASSERT_EQ(out[1].distance, out[0].distance) << "trial " << trial;
        ASSERT_EQ(out[1].iterations, out[0].iterations) << "trial " << trial;
        ASSERT_EQ(cache[1].count, cache[0].count) << "trial " << trial;
        ASSERT_EQ(cache[1].metric, cache[0].metric) << "trial " << trial;
        // Only entries below the count are compared, because those past it were never given a
        // value. The counts are already known to be equal here.
        for (int32_t i = 0; i < cache[0].count; ++i)
        {
            ASSERT_EQ(cache[1].indexA[i], cache[0].indexA[i]) << "trial " << trial;
            ASSERT_EQ(cache[1].indexB[i], cache[0].indexB[i]) << "trial " << trial;
        }
        ASSERT_EQ(overlap[1], overlap[0]) << "trial " << trial;
    }
}

// Every field, the slots past the point count included: they must be left
// as they were.
TEST_F(VectorUnitsOnOff, WorldManifoldsAgreeOnRandomManifolds)
{
    Rng rng(0x3c1du);
    for (int32_t trial = 0; trial < 20000; ++trial)
    {
        const bool arbitrary = trial % 2 == 1;
        b2Manifold m{};
        // The three values cover Box2D's manifold types: circles, face A and face B.
        m.type = static_cast<b2Manifold::Type>(rng.range(0, 2));
        // Zero points is a wanted case: Initialize then has nothing to compute, and the pattern
        // set below has to survive in every field.
        m.pointCount = rng.range(0, b2_maxManifoldPoints);
        const double span = 3.0;
        m.localNormal = arbitrary ? vecRaw(rng.nextInt(), rng.nextInt()) : rng.vecIn(-1, 1);
        m.localPoint = arbitrary ? vecRaw(rng.nextInt(), rng.nextInt()) : rng.vecIn(-span, span);
        // Fills the points past pointCount as well, so a path that handles one point too many
        // works on real values and changes the output.
        for (b2ManifoldPoint& point : m.points)
            point.localPoint = arbitrary ? vecRaw(rng.nextInt(), rng.nextInt()) : rng.vecIn(-span, span);
        const b2Transform xfA = arbitrary ? arbitraryTransform(rng) : rotatedAt(rng.vecIn(-9, 9), rng.fixedIn(-4, 4));
        const b2Transform xfB = arbitrary ? arbitraryTransform(rng) : rotatedAt(rng.vecIn(-9, 9), rng.fixedIn(-4, 4));
        const b2Fixed radiusA = arbitrary ? raw(rng.nextInt()) : rng.fixedIn(0, 1);
        const b2Fixed radiusB = arbitrary ? raw(rng.nextInt()) : rng.fixedIn(0, 1);

        b2WorldManifold out[2];
        for (int32_t on = 0; on < 2; ++on)
        {
            // Both outputs start from the same pattern, with a different value in each slot; point
            // 1, for example, starts as 0x3334, 0x4445 with separation 0x5556. A write past the
            // point count by just one path then shows as a difference.
            out[on].normal = vecRaw(0x1111, 0x2222);
            for (int32_t i = 0; i < b2_maxManifoldPoints; ++i)
            {
                out[on].points[i] = vecRaw(0x3333 + i, 0x4444 + i);
                out[on].separations[i] = raw(0x5555 + i);
            }
            b2SetVectorUnitsEnabled(on == 1);
            out[on].Initialize(&m, xfA, radiusA, xfB, radiusB);
        }
        ASSERT_EQ(out[1].normal.x, out[0].normal.x) << "trial " << trial;
        ASSERT_EQ(out[1].normal.y, out[0].normal.y) << "trial " << trial;
        // Runs to the array size rather than m.pointCount, so the untouched slots are compared
        // too.
        for (int32_t i = 0; i < b2_maxManifoldPoints; ++i)
        {
            ASSERT_EQ(out[1].points[i].x, out[0].points[i].x) << "trial " << trial << " point " << i;
            ASSERT_EQ(out[1].points[i].y, out[0].points[i].y) << "trial " << trial << " point " << i;
            ASSERT_EQ(out[1].separations[i], out[0].separations[i]) << "trial " << trial << " point " << i;
        }
    }
}

// Edges with and without neighbours (convex and concave corners) against
// boxes and hulls, and the same with arbitrary bits.
TEST_F(VectorUnitsOnOff, EdgePolygonManifoldsAgreeOnRandomPairs)
{
    for (const bool arbitrary : {false, true})
    {
        SCOPED_TRACE(arbitrary ? "arbitrary bits" : "edges and polygons");
        Rng rng(0xed9eu);
        int32_t touching = 0;
        for (int32_t trial = 0; trial < 20000; ++trial)
        {
            b2EdgeShape edge;
            b2PolygonShape polygon;
            b2Transform xfA;
            b2Transform xfB;
            if (arbitrary)
            {
                edge.Set(vecRaw(rng.nextInt(), rng.nextInt()), vecRaw(rng.nextInt(), rng.nextInt()));
                // Neighbour vertices are set whether or not the flags below turn them on, so a
                // path that ignores a flag would pick up a real value and give a different
                // manifold.
                edge.m_vertex0 = vecRaw(rng.nextInt(), rng.nextInt());
                edge.m_vertex3 = vecRaw(rng.nextInt(), rng.nextInt());
                makeArbitraryPolygon(rng, &polygon);
                xfA = arbitraryTransform(rng);
                xfB = arbitraryTransform(rng);
            }
            else
            {
                const b2Vec2 v1 = rng.vecIn(-2, 2);
                edge.Set(v1, rng.vecIn(-2, 2));
                edge.m_vertex0 = rng.vecIn(-3, 3);
                edge.m_vertex3 = rng.vecIn(-3, 3);
                makeOrdinaryPolygon(rng, &polygon);
                const b2Vec2 pA = rng.vecIn(-1, 1);
                xfA = rotatedAt(pA, rng.fixedIn(-4, 4));
                const b2Vec2 pB = rng.vecIn(-1, 1);
                xfB = rotatedAt(pB, rng.fixedIn(-4, 4));
            }
            // Set after edge.Set, which clears both flags in Box2D. The two draws give all four
            // cases: no neighbour, either one alone, or both.
            edge.m_hasVertex0 = rng.range(0, 1) == 1;
            edge.m_hasVertex3 = rng.range(0, 1) == 1;

            b2Manifold m[2] = {};
            for (int32_t on = 0; on < 2; ++on)
            {
                b2SetVectorUnitsEnabled(on == 1);
                b2CollideEdgeAndPolygon(&m[on], &edge, xfA, &polygon, xfB);
            }
            expectSameManifold(m[1], m[0], trial);
            if (m[0].pointCount > 0)
                ++touching;
        }
        // As with the polygon pairs, the minimum proves that ordinary input really produced
        // contacts to compare.
        EXPECT_GE(touching, arbitrary ? 0 : 1000);
    }
}

// Bodies and every contact's manifold, impulses included.
uint64_t polygonSceneDigest(b2World& world)
{
    Digest d;
    for (const b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext())
    {
        d.addBody(b);
        // Included so that a body falling asleep one step earlier on one path is noticed even
        // while the positions still match.
        d.add(b->IsAwake());
    }
    for (const b2Contact* c = world.GetContactList(); c != nullptr; c = c->GetNext())
    {
        const b2Manifold* m = c->GetManifold();
        // The list also holds contacts whose bounds overlap without the shapes touching, so the
        // flag is recorded along with the manifold.
        d.add(c->IsTouching());
        d.add(m->pointCount);
        for (int32_t i = 0; i < m->pointCount; ++i)
        {
            d.add(m->points[i].localPoint);
            // Impulses are the solver's output and, with warm starting, its starting point in the
            // next step. A difference here can show up before it has moved a body visibly.
            d.add(m->points[i].normalImpulse);
            d.add(m->points[i].tangentImpulse);
            d.add(static_cast<int32_t>(m->points[i].id.key));
        }
    }
    return d.value();
}

// Hulls of every vertex count tumbling onto a static box floor.
void buildHullPile(b2World* world)
{
    b2Body* floor = createBody(*world, b2_staticBody, vec(0.0, -1.0));
    addBox(floor, 20.0, 1.0);
    // A local generator with a fixed seed: the function runs once for each world, and both must
    // receive exactly the same pile.
    Rng rng(77u);
    for (int32_t i = 0; i < 36; ++i)
    {
        // Lays the bodies out in six columns and six rows. Body 8 is in column 2, row 1, which
        // puts it at x = -4.0 + 3.2 = -0.8 and y = 1.0 + 1.7 = 2.7. The integer division picks the
        // row, so it must stay in its own brackets.
        b2Body* body = createBody(*world, b2_dynamicBody, vec(-4.0 + (i % 6) * 1.6, 1.0 + (i / 6) * 1.7),
                                  rng.fixedIn(-3, 3));
        b2Vec2 pts[b2_maxPolygonVertices];
        // Cycles the number of points from 3 up to the maximum: body 7 is offered 4 when the
        // maximum is 8. The finished hull may have fewer vertices, since Set drops inner points.
        const int32_t count = 3 + i % (b2_maxPolygonVertices - 2);
        for (int32_t k = 0; k < count; ++k)
            pts[k] = rng.vecIn(-0.7, 0.7);
        b2PolygonShape hull;
        hull.Set(pts, count);
        body->CreateFixture(&hull, fx(1.0));
    }
}

TEST_F(VectorUnitsOnOff, PolygonScenesAgreeEveryStep)
{
    struct SceneCase
    {
        const char* name;
        // A std::function lets the table hold both a plain function and a lambda that supplies the
        // pyramid's extra argument.
        std::function<void(b2World*)> build;
        int32_t steps;
    };
    const SceneCase scenes[] = {
        {"pyramid", [](b2World* w) { buildPyramid(w, 10); }, 300},
        {"hull pile", buildHullPile, 300},
    };
    for (const SceneCase& scene : scenes)
    {
        SCOPED_TRACE(scene.name);
        auto vectorWorld = makeWorld();
        auto scalarWorld = makeWorld();
        // Both worlds are built under the same switch setting, whichever one the previous scene
        // left behind, so they start out equal.
        scene.build(vectorWorld.get());
        scene.build(scalarWorld.get());
        for (int32_t i = 0; i < scene.steps; ++i)
        {
            // The switch has to be set before every step, because the two worlds advance in turn
            // within one loop. Comparing after each step names the first one that differs, before
            // the error spreads through the pile.
            b2SetVectorUnitsEnabled(true);
            step(vectorWorld.get());
            b2SetVectorUnitsEnabled(false);
            step(scalarWorld.get());
            ASSERT_EQ(polygonSceneDigest(*vectorWorld), polygonSceneDigest(*scalarWorld)) << "step " << i;
        }
        // Makes sure the scene still has contacts at the end, so that the agreement was not
        // reached by bodies drifting apart with nothing to collide.
        EXPECT_GT(vectorWorld->GetContactCount(), 10);
    }
}

}  // namespace
