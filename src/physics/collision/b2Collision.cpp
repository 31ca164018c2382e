#include "physics/collision/b2Collision.h"

#include "physics/collision/b2Distance.h"
#include "physics/collision/shapes/b2Shape.h"
#include "physics/common/b2VectorUnits.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KV_WORLD_MANIFOLD_AVX2 1
#endif

namespace {

#if defined(KV_WORLD_MANIFOLD_AVX2)
// 16.16 product of the values in the low halves of the two 64-bit lanes: the
// signed 64-bit product shifted right by 16 carries the floored product's
// low 32 bits, the bits b2Fixed::mul keeps; 32-bit adds wrap as b2Fixed does.
__attribute__((target("avx2"))) inline __m128i worldManifoldMul2(__m128i a, __m128i b)
{
    return _mm_srli_epi64(_mm_mul_epi32(a, b), 16);
}

// The face cases of b2WorldManifold::Initialize with one manifold point per
// lane: the same products and sums as the scalar loop. The reference face
// belongs to the plane side; cPlane and cPoint are cA and cB for face A and
// the other way round for face B, and both the midpoint and the separation
// b2Dot(cPoint - cPlane, normal) read the same in either case.
__attribute__((target("avx2"))) void worldManifoldFacePoints(b2WorldManifold* out, const b2Manifold* manifold,
                                                             const b2Vec2& normal, const b2Vec2& planePoint,
                                                             const b2Transform& xfPoints, b2Fixed radiusPlane,
                                                             b2Fixed radiusPoints)
{
    const b2ManifoldPoint* points = manifold->points;
    const bool two = manifold->pointCount > 1;
    // Lane i: x of point i's local point in the low half, y in the high.
    const __m128i local = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&points[0].localPoint)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(
                                                 &points[two ? 1 : 0].localPoint)));
    const __m128i localY = _mm_srli_epi64(local, 32);

    const __m128i c = _mm_set1_epi32(xfPoints.q.c.raw());
    const __m128i s = _mm_set1_epi32(xfPoints.q.s.raw());
    const __m128i nx = _mm_set1_epi32(normal.x.raw());
    const __m128i ny = _mm_set1_epi32(normal.y.raw());

    // clipPoint = b2Mul(xfPoints, localPoint).
    const __m128i clipX = _mm_add_epi32(_mm_sub_epi32(worldManifoldMul2(c, local), worldManifoldMul2(s, localY)),
                                        _mm_set1_epi32(xfPoints.p.x.raw()));
    const __m128i clipY = _mm_add_epi32(_mm_add_epi32(worldManifoldMul2(s, local), worldManifoldMul2(c, localY)),
                                        _mm_set1_epi32(xfPoints.p.y.raw()));

    // cPlane = clipPoint + (radiusPlane - b2Dot(clipPoint - planePoint, normal)) × normal.
    const __m128i depth =
        _mm_add_epi32(worldManifoldMul2(_mm_sub_epi32(clipX, _mm_set1_epi32(planePoint.x.raw())), nx),
                      worldManifoldMul2(_mm_sub_epi32(clipY, _mm_set1_epi32(planePoint.y.raw())), ny));
    const __m128i push = _mm_sub_epi32(_mm_set1_epi32(radiusPlane.raw()), depth);
    const __m128i planeX = _mm_add_epi32(clipX, worldManifoldMul2(push, nx));
    const __m128i planeY = _mm_add_epi32(clipY, worldManifoldMul2(push, ny));

    // cPoint = clipPoint - radiusPoints × normal.
    const b2Vec2 back = radiusPoints * normal;
    const __m128i pointX = _mm_sub_epi32(clipX, _mm_set1_epi32(back.x.raw()));
    const __m128i pointY = _mm_sub_epi32(clipY, _mm_set1_epi32(back.y.raw()));

    const __m128i midX = _mm_srai_epi32(_mm_add_epi32(planeX, pointX), 1);
    const __m128i midY = _mm_srai_epi32(_mm_add_epi32(planeY, pointY), 1);
    const __m128i separation = _mm_add_epi32(worldManifoldMul2(_mm_sub_epi32(pointX, planeX), nx),
                                             worldManifoldMul2(_mm_sub_epi32(pointY, planeY), ny));

    const __m128i mid = _mm_blend_epi32(midX, _mm_slli_epi64(midY, 32), 0xA);
    const __m128i separations = _mm_shuffle_epi32(separation, _MM_SHUFFLE(2, 0, 2, 0));
    if (two)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out->points), mid);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out->separations), separations);
    }
    else
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out->points), mid);
        out->separations[0] = b2Fixed::fromRaw(_mm_cvtsi128_si32(separations));
    }
}
#endif

}  // namespace

void b2WorldManifold::Initialize(const b2Manifold* manifold, const b2Transform& xfA, b2Fixed radiusA,
                                 const b2Transform& xfB, b2Fixed radiusB)
{
    if (manifold->pointCount == 0)
        return;

    switch (manifold->type)
    {
    case b2Manifold::e_circles:
    {
        normal.Set(b2Fixed::fromRaw(b2Fixed::kOne), b2Fixed());
        const b2Vec2 pointA = b2MulShapePoint(xfA, manifold->localPoint);
        const b2Vec2 pointB = b2MulShapePoint(xfB, manifold->points[0].localPoint);
        // b2_epsilon squared is 0 at this precision.
        if (b2DistanceSquared(pointA, pointB) > b2Fixed())
        {
            normal = pointB - pointA;
            normal.Normalize();
        }

        const b2Vec2 cA = pointA + radiusA * normal;
        const b2Vec2 cB = pointB - radiusB * normal;
        points[0] = b2Midpoint(cA, cB);
        separations[0] = b2Dot(cB - cA, normal);
        break;
    }

    case b2Manifold::e_faceA:
    {
        normal = b2Mul(xfA.q, manifold->localNormal);
        const b2Vec2 planePoint = b2Mul(xfA, manifold->localPoint);
#if defined(KV_WORLD_MANIFOLD_AVX2)
        if (manifold->pointCount <= 2 && b2VectorUnitsEnabled())
        {
            worldManifoldFacePoints(this, manifold, normal, planePoint, xfB, radiusA, radiusB);
            break;
        }
#endif

        for (int32_t i = 0; i < manifold->pointCount; ++i)
        {
            const b2Vec2 clipPoint = b2Mul(xfB, manifold->points[i].localPoint);
            const b2Vec2 cA = clipPoint + (radiusA - b2Dot(clipPoint - planePoint, normal)) * normal;
            const b2Vec2 cB = clipPoint - radiusB * normal;
            points[i] = b2Midpoint(cA, cB);
            separations[i] = b2Dot(cB - cA, normal);
        }
        break;
    }

    case b2Manifold::e_faceB:
    {
        normal = b2Mul(xfB.q, manifold->localNormal);
        const b2Vec2 planePoint = b2Mul(xfB, manifold->localPoint);
#if defined(KV_WORLD_MANIFOLD_AVX2)
        if (manifold->pointCount <= 2 && b2VectorUnitsEnabled())
        {
            worldManifoldFacePoints(this, manifold, normal, planePoint, xfA, radiusB, radiusA);
            // The normal always points from A to B.
            normal = -normal;
            break;
        }
#endif

        for (int32_t i = 0; i < manifold->pointCount; ++i)
        {
            const b2Vec2 clipPoint = b2Mul(xfA, manifold->points[i].localPoint);
            const b2Vec2 cB = clipPoint + (radiusB - b2Dot(clipPoint - planePoint, normal)) * normal;
            const b2Vec2 cA = clipPoint - radiusA * normal;
            points[i] = b2Midpoint(cA, cB);
            separations[i] = b2Dot(cA - cB, normal);
        }

        // The normal always points from A to B.
        normal = -normal;
        break;
    }
    }
}

int32_t b2ClipSegmentToLine(b2ClipVertex vOut[2], const b2ClipVertex vIn[2], const b2Vec2& normal,
                            b2Fixed offset, int32_t vertexIndexA)
{
    int32_t numOut = 0;

    const b2Fixed distance0 = b2Dot(normal, vIn[0].v) - offset;
    const b2Fixed distance1 = b2Dot(normal, vIn[1].v) - offset;

    // Points on the inner side (or on the line) are kept.
    if (distance0 <= b2Fixed())
        vOut[numOut++] = vIn[0];
    if (distance1 <= b2Fixed())
        vOut[numOut++] = vIn[1];

    // The points lie on opposite sides: add the crossing point. The product
    // can wrap for huge distances, so the output bound is checked as well.
    if (distance0 * distance1 < b2Fixed() && numOut < 2)
    {
        const b2Fixed interp = distance0 / (distance0 - distance1);
        vOut[numOut].v = vIn[0].v + interp * (vIn[1].v - vIn[0].v);

        // Vertex A hits face B.
        vOut[numOut].id.cf.indexA = static_cast<uint8_t>(vertexIndexA);
        vOut[numOut].id.cf.indexB = vIn[0].id.cf.indexB;
        vOut[numOut].id.cf.typeA = b2ContactFeature::e_vertex;
        vOut[numOut].id.cf.typeB = b2ContactFeature::e_face;
        ++numOut;
    }

    return numOut;
}

bool b2TestOverlap(const b2Shape* shapeA, int32_t indexA, const b2Shape* shapeB, int32_t indexB,
                   const b2Transform& xfA, const b2Transform& xfB)
{
    b2DistanceInput input;
    input.proxyA.Set(shapeA, indexA);
    input.proxyB.Set(shapeB, indexB);
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = true;

    b2SimplexCache cache;
    cache.count = 0;

    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);

    return output.distance < b2_overlapDistance;
}
