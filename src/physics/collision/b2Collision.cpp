/*
 * Turns a contact manifold kept in body-local frames into a world-space normal, contact points and
 * separations, and separately answers whether two shapes overlap. Initialize leaves at once when
 * there are no points, sends face manifolds of one or two points to the AVX2 routine when that is
 * compiled in and enabled, and hands the rest to the scalar switch. Both routes push each point
 * onto the two rounded surfaces, then store the midpoint and the signed gap, so a change to one
 * must be mirrored in the other. The overlap test shares no state with this and rests on a
 * distance query.
 */
#include "physics/collision/b2Collision.h"

#include "physics/collision/b2Distance.h"
#include "physics/collision/b2CollisionLanes.h"
#include "physics/collision/shapes/b2Shape.h"
#include "physics/common/b2VectorUnits.h"

namespace {

#if defined(KV_FIXED_LANES)
// The face cases of b2WorldManifold::Initialize on AVX2, the same products
// and sums as the scalar code. The reference face belongs to the plane side;
// cPlane and cPoint are cA and cB for face A and the other way round for
// face B, and both the midpoint and the separation b2Dot(cPoint - cPlane,
// normal) read the same in either case. The face normal and the plane point
// share one pass (lanes 0 and 1), then the manifold points take a lane each.
KV_LANES_AVX2 void worldManifoldFaceAvx2(b2WorldManifold* out, const b2Manifold* manifold, const b2Transform& xfPlane,
                                         b2Fixed radiusPlane, const b2Transform& xfPoints, b2Fixed radiusPoints,
                                         bool faceB)
{
    const __m128i zero = _mm_setzero_si128();

    // normal = b2Mul(xfPlane.q, localNormal), planePoint = b2Mul(xfPlane, localPoint).
    const __m128i plane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&xfPlane));
    // The shuffles depend on b2Transform being laid out as p.x, p.y, q.s, q.c; reordering its
    // members would silently mix up rotation and translation.
    const __m128i planeC = _mm_shuffle_epi32(plane, 0xFF);
    const __m128i planeS = _mm_shuffle_epi32(plane, 0xAA);
    const __m128i face = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&manifold->localNormal)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&manifold->localPoint)));
    // Values sit in the low half of each 64-bit lane, so y is shifted down there while x can be
    // used where it is.
    const __m128i faceY = _mm_srli_epi64(face, 32);
    // The blend mask 0xC adds the translation to the upper lane only: the plane point is moved,
    // but the normal, being a direction, is just rotated.
    const __m128i faceX =
        _mm_add_epi32(_mm_sub_epi32(b2LanesMul2(planeC, face), b2LanesMul2(planeS, faceY)),
                      _mm_blend_epi32(zero, _mm_shuffle_epi32(plane, 0x00), 0xC));
    const __m128i faceYOut =
        _mm_add_epi32(_mm_add_epi32(b2LanesMul2(planeS, face), b2LanesMul2(planeC, faceY)),
                      _mm_blend_epi32(zero, _mm_shuffle_epi32(plane, 0x55), 0xC));
    const __m128i nx = _mm_shuffle_epi32(faceX, 0x00);
    const __m128i ny = _mm_shuffle_epi32(faceYOut, 0x00);
    const __m128i planeX = _mm_shuffle_epi32(faceX, 0xAA);
    const __m128i planeY = _mm_shuffle_epi32(faceYOut, 0xAA);

    // clipPoint = b2Mul(xfPoints, localPoint), one manifold point per lane.
    const b2ManifoldPoint* points = manifold->points;
    // With a single point, entry 0 fills both lanes so that entry 1 is not read; the duplicate
    // result is dropped at the store.
    const bool two = manifold->pointCount > 1;
    const __m128i local = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&points[0].localPoint)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(
                                                 &points[two ? 1 : 0].localPoint)));
    const __m128i localY = _mm_srli_epi64(local, 32);
    const __m128i other = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&xfPoints));
    const __m128i c = _mm_shuffle_epi32(other, 0xFF);
    const __m128i s = _mm_shuffle_epi32(other, 0xAA);
    const __m128i clipX = _mm_add_epi32(_mm_sub_epi32(b2LanesMul2(c, local), b2LanesMul2(s, localY)),
                                        _mm_shuffle_epi32(other, 0x00));
    const __m128i clipY = _mm_add_epi32(_mm_add_epi32(b2LanesMul2(s, local), b2LanesMul2(c, localY)),
                                        _mm_shuffle_epi32(other, 0x55));

    // cPlane = clipPoint + (radiusPlane - b2Dot(clipPoint - planePoint, normal)) × normal.
    const __m128i depth = _mm_add_epi32(b2LanesMul2(_mm_sub_epi32(clipX, planeX), nx),
                                        b2LanesMul2(_mm_sub_epi32(clipY, planeY), ny));
    // With normal (0, 1), the plane at y = 0, both radii 0.25 and a clip point at y = -0.5, depth
    // is -0.5 and push 0.75. The plane side lands at y = 0.25, the point side at -0.75, the
    // midpoint at -0.25, and the separation is -1, negative for overlap.
    const __m128i push = _mm_sub_epi32(_mm_set1_epi32(radiusPlane.raw()), depth);
    const __m128i onPlaneX = _mm_add_epi32(clipX, b2LanesMul2(push, nx));
    const __m128i onPlaneY = _mm_add_epi32(clipY, b2LanesMul2(push, ny));

    // cPoint = clipPoint - radiusPoints × normal.
    const __m128i radius = _mm_set1_epi32(radiusPoints.raw());
    const __m128i pointX = _mm_sub_epi32(clipX, b2LanesMul2(radius, nx));
    const __m128i pointY = _mm_sub_epi32(clipY, b2LanesMul2(radius, ny));

    // The arithmetic shift keeps the sign and rounds down: a raw sum of -3 becomes -2.
    const __m128i midX = _mm_srai_epi32(_mm_add_epi32(onPlaneX, pointX), 1);
    const __m128i midY = _mm_srai_epi32(_mm_add_epi32(onPlaneY, pointY), 1);
    const __m128i separation = _mm_add_epi32(b2LanesMul2(_mm_sub_epi32(pointX, onPlaneX), nx),
                                             b2LanesMul2(_mm_sub_epi32(pointY, onPlaneY), ny));

    // The normal always points from A to B.
    const __m128i normal = _mm_unpacklo_epi32(faceX, faceYOut);
    // Only the stored normal is flipped for face B; the lanes above use the plane's own outward
    // normal throughout.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&out->normal), faceB ? _mm_sub_epi32(zero, normal) : normal);
    // Interleaves to x0, y0, x1, y1, the order of two consecutive b2Vec2 in out->points.
    const __m128i mid = _mm_blend_epi32(midX, _mm_slli_epi64(midY, 32), 0xA);
    const __m128i separations = _mm_shuffle_epi32(separation, _MM_SHUFFLE(2, 0, 2, 0));
    if (two)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out->points), mid);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out->separations), separations);
    }
    else
    {
        // Writes entry 0 alone, leaving entry 1 untouched as the scalar loop does.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out->points), mid);
        out->separations[0] = b2Fixed::fromRaw(_mm_cvtsi128_si32(separations));
    }
}
#endif

// Kept out of line so that the vector path's caller stays small.
__attribute__((noinline)) void worldManifoldScalar(b2WorldManifold* out, const b2Manifold* manifold,
                                                   const b2Transform& xfA, b2Fixed radiusA, const b2Transform& xfB,
                                                   b2Fixed radiusB)
{
    switch (manifold->type)
    {
    case b2Manifold::e_circles:
    {
        // Fallback direction for coinciding centres, where there is no vector to normalize.
        b2Vec2 normal(b2Fixed::fromRaw(b2Fixed::kOne), b2Fixed());
        const b2Vec2 pointA = b2MulShapePoint(xfA, manifold->localPoint);
        const b2Vec2 pointB = b2MulShapePoint(xfB, manifold->points[0].localPoint);
        // b2_epsilon squared is 0 at this precision.
        if (b2DistanceSquared(pointA, pointB) > b2Fixed())
        {
            normal = pointB - pointA;
            normal.Normalize();
        }

        // Centres at x = 0 and 1.5 with radii of 1 give cA at 1, cB at 0.5, a midpoint of 0.75 and
        // a separation of -0.5.
        const b2Vec2 cA = pointA + radiusA * normal;
        const b2Vec2 cB = pointB - radiusB * normal;
        out->normal = normal;
        out->points[0] = b2Midpoint(cA, cB);
        out->separations[0] = b2Dot(cB - cA, normal);
        break;
    }

    case b2Manifold::e_faceA:
    {
        const b2Vec2 normal = b2Mul(xfA.q, manifold->localNormal);
        out->normal = normal;
        const b2Vec2 planePoint = b2Mul(xfA, manifold->localPoint);

        for (int32_t i = 0; i < manifold->pointCount; ++i)
        {
            // For face A the points are stored in B's frame, the incident side, hence xfB here and
            // xfA in the face B case.
            const b2Vec2 clipPoint = b2Mul(xfB, manifold->points[i].localPoint);
            const b2Vec2 cA = clipPoint + (radiusA - b2Dot(clipPoint - planePoint, normal)) * normal;
            const b2Vec2 cB = clipPoint - radiusB * normal;
            out->points[i] = b2Midpoint(cA, cB);
            out->separations[i] = b2Dot(cB - cA, normal);
        }
        break;
    }

    case b2Manifold::e_faceB:
    {
        const b2Vec2 normal = b2Mul(xfB.q, manifold->localNormal);
        const b2Vec2 planePoint = b2Mul(xfB, manifold->localPoint);

        for (int32_t i = 0; i < manifold->pointCount; ++i)
        {
            const b2Vec2 clipPoint = b2Mul(xfA, manifold->points[i].localPoint);
            const b2Vec2 cB = clipPoint + (radiusB - b2Dot(clipPoint - planePoint, normal)) * normal;
            const b2Vec2 cA = clipPoint - radiusA * normal;
            out->points[i] = b2Midpoint(cA, cB);
            // Operands are swapped relative to face A because normal still points out of B here,
            // which keeps overlap negative.
            out->separations[i] = b2Dot(cA - cB, normal);
        }

        // The normal always points from A to B.
        out->normal = -normal;
        break;
    }
    }
}

}  // namespace

void b2WorldManifold::Initialize(const b2Manifold* manifold, const b2Transform& xfA, b2Fixed radiusA,
                                 const b2Transform& xfB, b2Fixed radiusB)
{
    // Nothing in the output is written in this case, so callers must check pointCount before
    // reading it. The circle case and the AVX2 routine read points[0] unconditionally and rely on
    // this exit.
    if (manifold->pointCount == 0)
        return;
#if defined(KV_FIXED_LANES)
    const bool faceA = manifold->type == b2Manifold::e_faceA;
    // The AVX2 routine has just two point lanes, so a larger count must take the scalar loop.
    if ((faceA || manifold->type == b2Manifold::e_faceB) && manifold->pointCount <= 2 && b2VectorUnitsEnabled())
    {
        // Arguments go plane side first, so face B swaps the transforms together with their radii,
        // and the flag restores the A-to-B normal.
        if (faceA)
            worldManifoldFaceAvx2(this, manifold, xfA, radiusA, xfB, radiusB, false);
        else
            worldManifoldFaceAvx2(this, manifold, xfB, radiusB, xfA, radiusA, true);
        return;
    }
#endif
    worldManifoldScalar(this, manifold, xfA, radiusA, xfB, radiusB);
}

// Each index selects the part of its shape that goes into the distance proxy. The result is
// whatever b2DistanceBelow reports against b2_overlapDistance, so that constant sets how close
// counts as overlapping.
bool b2TestOverlap(const b2Shape* shapeA, int32_t indexA, const b2Shape* shapeB, int32_t indexB,
                   const b2Transform& xfA, const b2Transform& xfB)
{
    b2DistanceInput input;
    input.proxyA.Set(shapeA, indexA);
    input.proxyB.Set(shapeB, indexB);
    input.transformA = xfA;
    input.transformB = xfB;
    // Measures between the rounded surfaces rather than the bare cores, so shapes can overlap
    // through their radii alone.
    input.useRadii = true;

    return b2DistanceBelow(&input, b2_overlapDistance);
}
