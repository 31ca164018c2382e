#include "physics/collision/b2Collision.h"
#include "physics/collision/b2CollisionLanes.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/common/b2VectorUnits.h"

#include <cstdint>

namespace {

// Appends a clipped point to the manifold in the incident polygon's frame;
// features are always stored as A then B.
inline __attribute__((always_inline)) void addClippedPoint(b2Manifold* manifold, const b2Transform& xf2,
                                                           const b2ClipVertex& clipped, uint8_t flip)
{
    b2ManifoldPoint* cp = manifold->points + manifold->pointCount;
    cp->localPoint = b2MulT(xf2, clipped.v);
    cp->normalImpulse = b2Fixed();
    cp->tangentImpulse = b2Fixed();
    cp->id = clipped.id;
    if (flip)
    {
        const b2ContactFeature cf = cp->id.cf;
        cp->id.cf.indexA = cf.indexB;
        cp->id.cf.indexB = cf.indexA;
        cp->id.cf.typeA = cf.typeB;
        cp->id.cf.typeB = cf.typeA;
    }
    ++manifold->pointCount;
}

// Largest separation of poly2 from the face planes of poly1, and the face.
// The caller only asks whether a result above `stopAbove` exceeds it, so the
// search may stop as soon as one face gets there; a face whose running
// minimum has already fallen to the best so far cannot win (ties keep the
// earlier face), so its remaining vertices are skipped.
b2Fixed findMaxSeparation(int32_t* edgeIndex, const b2PolygonShape* poly1, const b2Transform& xf1,
                          const b2PolygonShape* poly2, const b2Transform& xf2, b2Fixed stopAbove)
{
    const int32_t count1 = poly1->m_count;
    const int32_t count2 = poly2->m_count;
    const b2Vec2* n1s = poly1->m_normals;
    const b2Vec2* v1s = poly1->m_vertices;
    const b2Vec2* v2s = poly2->m_vertices;

    // Work in the frame of poly2.
    const b2Transform xf = b2MulT(xf2, xf1);

    int32_t bestIndex = 0;
    b2Fixed maxSeparation = -b2_maxFloat;
    for (int32_t i = 0; i < count1; ++i)
    {
        const b2Vec2 n = b2Mul(xf.q, n1s[i]);
        const b2Vec2 v1 = b2Mul(xf, v1s[i]);

        // Deepest point of poly2 below this face.
        b2Fixed si = b2_maxFloat;
        bool beaten = false;
        for (int32_t j = 0; j < count2; ++j)
        {
            const b2Fixed sij = b2Dot(n, v2s[j] - v1);
            if (sij <= maxSeparation)
            {
                beaten = true;
                break;
            }
            if (sij < si)
                si = sij;
        }

        if (!beaten && si > maxSeparation)
        {
            maxSeparation = si;
            bestIndex = i;
            if (maxSeparation > stopAbove)
                break;
        }
    }

    *edgeIndex = bestIndex;
    return maxSeparation;
}

#if defined(KV_FIXED_LANES)
// b2Dot(n, v2 - v1) for four faces against one vertex of the other polygon.
KV_LANES_AVX2 inline __m256i collidePolygonDepth4(__m256i nx, __m256i ny, __m256i v1x, __m256i v1y, const b2Vec2& v2)
{
    const __m256i dx = _mm256_sub_epi32(_mm256_set1_epi32(v2.x.raw()), v1x);
    const __m256i dy = _mm256_sub_epi32(_mm256_set1_epi32(v2.y.raw()), v1y);
    return _mm256_add_epi32(b2LanesMul4(nx, dx), b2LanesMul4(ny, dy));
}

// findMaxSeparation four faces per pass, every vertex of poly2 tried, with
// xf = b2MulT(xf2, xf1): the same dot products, the same minimum per face
// and the same face choice.
KV_LANES_AVX2 __attribute__((always_inline)) inline b2Fixed findMaxSeparationAvx2(int32_t* edgeIndex,
                                                                                 const b2PolygonShape* poly1,
                                                                                 const b2Transform& xf,
                                                                                 const b2PolygonShape* poly2)
{
    const int32_t count1 = poly1->m_count;
    const int32_t count2 = poly2->m_count;
    const b2Vec2* v2s = poly2->m_vertices;

    const __m256i c = _mm256_set1_epi32(xf.q.c.raw());
    const __m256i s = _mm256_set1_epi32(xf.q.s.raw());
    const __m256i px = _mm256_set1_epi32(xf.p.x.raw());
    const __m256i py = _mm256_set1_epi32(xf.p.y.raw());

    int32_t bestIndex = 0;
    b2Fixed maxSeparation = -b2_maxFloat;
    for (int32_t first = 0; first < count1; first += 4)
    {
        // n = b2Mul(xf.q, normal), v1 = b2Mul(xf, vertex).
        __m256i nx, ny, v1x, v1y;
        b2LanesRotate4(c, s, b2LanesLoad4(poly1->m_normals + first), &nx, &ny);
        b2LanesRotate4(c, s, b2LanesLoad4(poly1->m_vertices + first), &v1x, &v1y);
        v1x = _mm256_add_epi32(v1x, px);
        v1y = _mm256_add_epi32(v1y, py);

        __m256i separation;
        if (count2 == 4)
        {
            // Boxes: the common case, without the loop.
            separation = _mm256_min_epi32(
                _mm256_min_epi32(collidePolygonDepth4(nx, ny, v1x, v1y, v2s[0]),
                                 collidePolygonDepth4(nx, ny, v1x, v1y, v2s[1])),
                _mm256_min_epi32(collidePolygonDepth4(nx, ny, v1x, v1y, v2s[2]),
                                 collidePolygonDepth4(nx, ny, v1x, v1y, v2s[3])));
        }
        else
        {
            separation = _mm256_set1_epi32(b2_maxFloat.raw());
            for (int32_t j = 0; j < count2; ++j)
                separation = _mm256_min_epi32(separation, collidePolygonDepth4(nx, ny, v1x, v1y, v2s[j]));
        }

        separation = b2LanesMask4(separation, count1 - first, INT32_MIN);
        const __m256i top = b2LanesMax4(separation);
        const b2Fixed passMax = b2LanesFirstValue(top);
        if (passMax > maxSeparation)
        {
            maxSeparation = passMax;
            bestIndex = first + b2LanesFirst4(separation, top);
        }
    }

    *edgeIndex = bestIndex;
    return maxSeparation;
}

// Both searches of b2CollidePolygons. Neither stops early: where the scalar
// search stops once past the skins, both results are past them too and the
// caller only reports no contact, and the second search has no effect to
// skip when the first already decides that.
KV_LANES_AVX2 void findMaxSeparationsAvx2(b2Fixed* separationA, int32_t* edgeA, b2Fixed* separationB, int32_t* edgeB,
                                          const b2PolygonShape* polyA, const b2Transform& xfA,
                                          const b2PolygonShape* polyB, const b2Transform& xfB)
{
    const b2Transform xfAB = b2MulT(xfB, xfA);
    // b2MulT(xfA.q, xfB.q) takes the same two products per component as
    // b2MulT(xfB.q, xfA.q) (a product does not depend on operand order): the
    // cosine is the same sum and the sine the same difference reversed, which
    // wraps to exactly its negation.
    b2Transform xfBA;
    xfBA.q.s = -xfAB.q.s;
    xfBA.q.c = xfAB.q.c;
    xfBA.p = b2MulT(xfA.q, xfB.p - xfA.p);
    *separationA = findMaxSeparationAvx2(edgeA, polyA, xfAB, polyB);
    *separationB = findMaxSeparationAvx2(edgeB, polyB, xfBA, polyA);
}

// The incident-face search below, four normals per pass.
KV_LANES_AVX2 int32_t findIncidentIndexAvx2(const b2Vec2& normal1, const b2PolygonShape* poly2)
{
    const int32_t count2 = poly2->m_count;
    const __m256i nx = _mm256_set1_epi32(normal1.x.raw());
    const __m256i ny = _mm256_set1_epi32(normal1.y.raw());

    int32_t index = 0;
    b2Fixed minDot = b2_maxFloat;
    for (int32_t first = 0; first < count2; first += 4)
    {
        const __m256i normals = b2LanesLoad4(poly2->m_normals + first);
        __m256i dots = _mm256_add_epi32(b2LanesMul4(nx, normals), b2LanesMul4(ny, b2LanesY4(normals)));
        dots = b2LanesMask4(dots, count2 - first, INT32_MAX);
        const __m256i low = b2LanesMin4(dots);
        const b2Fixed passMin = b2LanesFirstValue(low);
        if (passMin < minDot)
        {
            minDot = passMin;
            index = first + b2LanesFirst4(dots, low);
        }
    }
    return index;
}
// A point of the clipped incident edge with its dot products against the
// reference tangent and normal, known while it is still an incident vertex
// (four of them come out of one vector pass); a crossing point is new and
// takes its dot products the scalar way.
struct ClipTrack
{
    b2ClipVertex cv;
    bool crossing;
    b2Fixed alongTangent;  // b2Dot(tangent, v)
    b2Fixed alongNormal;   // b2Dot(normal, v)
};

// b2ClipSegmentToLine with the distances given: the same kept points, the
// same crossing point and the same features.
inline __attribute__((always_inline)) int32_t clipTracked(ClipTrack out[2], const ClipTrack in[2], b2Fixed distance0,
                                                         b2Fixed distance1, int32_t vertexIndexA)
{
    int32_t numOut = 0;
    if (distance0 <= b2Fixed())
        out[numOut++] = in[0];
    if (distance1 <= b2Fixed())
        out[numOut++] = in[1];
    if (distance0 * distance1 < b2Fixed() && numOut < 2)
    {
        out[numOut].cv = b2ClipCrossing(in[0].cv, in[1].cv, distance0, distance1, vertexIndexA);
        out[numOut].crossing = true;
        ++numOut;
    }
    return numOut;
}

// The rest of b2CollidePolygons once the reference face is chosen: the
// incident edge, the two side clips and the points below the face. The two
// incident vertices (by xf2) and the two reference vertices (by xf1) are
// transformed in one pass, and every dot product of the scalar code that
// reads one of those four points comes from three more passes.
KV_LANES_AVX2 void clipIncidentEdgeAvx2(b2Manifold* manifold, const b2PolygonShape* poly1, const b2Transform& xf1,
                                        int32_t edge1, const b2PolygonShape* poly2, const b2Transform& xf2,
                                        uint8_t flip, b2Fixed totalRadius)
{
    const b2Vec2 normal1 = b2MulT(xf2.q, b2Mul(xf1.q, poly1->m_normals[edge1]));
    const int32_t count2 = poly2->m_count;
    const int32_t i1 = findIncidentIndexAvx2(normal1, poly2);
    const int32_t i2 = i1 + 1 < count2 ? i1 + 1 : 0;
    const int32_t count1 = poly1->m_count;
    const int32_t iv1 = edge1;
    const int32_t iv2 = edge1 + 1 < count1 ? edge1 + 1 : 0;

    // Lanes: incident i1 and i2 by xf2, reference iv1 and iv2 by xf1.
    const __m256i frames =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&xf2))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(&xf1)), 1);
    const __m256i points = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(poly2->m_vertices + i1)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(poly2->m_vertices + i2)))),
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(poly1->m_vertices + iv1)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(poly1->m_vertices + iv2))),
        1);
    __m256i x, y;
    b2LanesRotate4(_mm256_shuffle_epi32(frames, 0xFF), _mm256_shuffle_epi32(frames, 0xAA), points, &x, &y);
    x = _mm256_add_epi32(x, _mm256_shuffle_epi32(frames, 0x00));
    y = _mm256_add_epi32(y, _mm256_shuffle_epi32(frames, 0x55));

    const b2Vec2 localTangent = poly1->m_tangents[edge1];
    const b2Vec2 tangent = b2Mul(xf1.q, localTangent);
    const b2Vec2 normal(tangent.y, -tangent.x);

    // b2Dot(tangent, p), b2Dot(-tangent, p) and b2Dot(normal, p) per lane.
    const __m256i tx = _mm256_set1_epi32(tangent.x.raw());
    const __m256i ty = _mm256_set1_epi32(tangent.y.raw());
    const __m256i nx = _mm256_set1_epi32(normal.x.raw());
    const __m256i ny = _mm256_set1_epi32(normal.y.raw());
    const __m256i alongT = _mm256_add_epi32(b2LanesMul4(tx, x), b2LanesMul4(ty, y));
    const __m256i alongNegT = _mm256_add_epi32(b2LanesMul4(_mm256_set1_epi32((-tangent.x).raw()), x),
                                               b2LanesMul4(_mm256_set1_epi32((-tangent.y).raw()), y));
    const __m256i alongN = _mm256_add_epi32(b2LanesMul4(nx, x), b2LanesMul4(ny, y));

    alignas(32) int32_t px[8], py[8], dt[8], dnt[8], dn[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(px), x);
    _mm256_store_si256(reinterpret_cast<__m256i*>(py), y);
    _mm256_store_si256(reinterpret_cast<__m256i*>(dt), alongT);
    _mm256_store_si256(reinterpret_cast<__m256i*>(dnt), alongNegT);
    _mm256_store_si256(reinterpret_cast<__m256i*>(dn), alongN);

    const b2Fixed frontOffset = b2Fixed::fromRaw(dn[4]);
    const b2Fixed sideOffset1 = -b2Fixed::fromRaw(dt[4]) + totalRadius;
    const b2Fixed sideOffset2 = b2Fixed::fromRaw(dt[6]) + totalRadius;

    ClipTrack incident[2];
    const int32_t incidentIndex[2] = {i1, i2};
    for (int32_t k = 0; k < 2; ++k)
    {
        incident[k].cv.v = b2Vec2(b2Fixed::fromRaw(px[2 * k]), b2Fixed::fromRaw(py[2 * k]));
        incident[k].cv.id.cf.indexA = static_cast<uint8_t>(edge1);
        incident[k].cv.id.cf.indexB = static_cast<uint8_t>(incidentIndex[k]);
        incident[k].cv.id.cf.typeA = b2ContactFeature::e_face;
        incident[k].cv.id.cf.typeB = b2ContactFeature::e_vertex;
        incident[k].crossing = false;
        incident[k].alongTangent = b2Fixed::fromRaw(dt[2 * k]);
        incident[k].alongNormal = b2Fixed::fromRaw(dn[2 * k]);
    }

    // Side plane 1: normal -tangent, so the distances are b2Dot(-tangent, v) - offset.
    ClipTrack clipPoints1[2];
    if (clipTracked(clipPoints1, incident, b2Fixed::fromRaw(dnt[0]) - sideOffset1,
                    b2Fixed::fromRaw(dnt[2]) - sideOffset1, iv1) < 2)
        return;

    b2Fixed distance[2];
    for (int32_t k = 0; k < 2; ++k)
    {
        const ClipTrack& p = clipPoints1[k];
        distance[k] = (p.crossing ? b2Dot(tangent, p.cv.v) : p.alongTangent) - sideOffset2;
    }
    ClipTrack clipPoints2[2];
    if (clipTracked(clipPoints2, clipPoints1, distance[0], distance[1], iv2) < 2)
        return;

    manifold->localNormal = b2Vec2(localTangent.y, -localTangent.x);
    manifold->localPoint = b2Midpoint(poly1->m_vertices[iv1], poly1->m_vertices[iv2]);
    for (int32_t k = 0; k < b2_maxManifoldPoints; ++k)
    {
        const ClipTrack& p = clipPoints2[k];
        const b2Fixed separation = (p.crossing ? b2Dot(normal, p.cv.v) : p.alongNormal) - frontOffset;
        if (separation <= totalRadius)
            addClippedPoint(manifold, xf2, p.cv, flip);
    }
}
#endif

// Face of poly2 whose normal is most anti-parallel to normal1 (first wins).
int32_t findIncidentIndex(const b2Vec2& normal1, const b2PolygonShape* poly2)
{
    const b2Vec2* normals2 = poly2->m_normals;
    int32_t index = 0;
    b2Fixed minDot = b2_maxFloat;
    for (int32_t i = 0; i < poly2->m_count; ++i)
    {
        const b2Fixed dot = b2Dot(normal1, normals2[i]);
        if (dot < minDot)
        {
            minDot = dot;
            index = i;
        }
    }
    return index;
}

// Edge of poly2 most anti-parallel to face edge1 of poly1, in world space.
void findIncidentEdge(b2ClipVertex c[2], const b2PolygonShape* poly1, const b2Transform& xf1, int32_t edge1,
                      const b2PolygonShape* poly2, const b2Transform& xf2)
{
    const b2Vec2* normals1 = poly1->m_normals;
    const int32_t count2 = poly2->m_count;
    const b2Vec2* vertices2 = poly2->m_vertices;

    // Reference normal in the frame of poly2.
    const b2Vec2 normal1 = b2MulT(xf2.q, b2Mul(xf1.q, normals1[edge1]));

    const int32_t i1 = findIncidentIndex(normal1, poly2);
    const int32_t i2 = i1 + 1 < count2 ? i1 + 1 : 0;

    c[0].v = b2Mul(xf2, vertices2[i1]);
    c[0].id.cf.indexA = static_cast<uint8_t>(edge1);
    c[0].id.cf.indexB = static_cast<uint8_t>(i1);
    c[0].id.cf.typeA = b2ContactFeature::e_face;
    c[0].id.cf.typeB = b2ContactFeature::e_vertex;

    c[1].v = b2Mul(xf2, vertices2[i2]);
    c[1].id.cf.indexA = static_cast<uint8_t>(edge1);
    c[1].id.cf.indexB = static_cast<uint8_t>(i2);
    c[1].id.cf.typeA = b2ContactFeature::e_face;
    c[1].id.cf.typeB = b2ContactFeature::e_vertex;
}

// The reference face: B's when it separates clearly more (a small tolerance,
// so that the choice does not flicker), else A's.
struct ReferenceChoice
{
    const b2PolygonShape* poly1;  // reference polygon
    const b2PolygonShape* poly2;  // incident polygon
    const b2Transform* xf1;
    const b2Transform* xf2;
    int32_t edge1;
    uint8_t flip;
};

inline ReferenceChoice chooseReference(b2Manifold* manifold, b2Fixed separationA, int32_t edgeA, b2Fixed separationB,
                                       int32_t edgeB, const b2PolygonShape* polyA, const b2Transform& xfA,
                                       const b2PolygonShape* polyB, const b2Transform& xfB)
{
    if (separationB > separationA + b2_polygonClipTolerance)
    {
        manifold->type = b2Manifold::e_faceB;
        return {polyB, polyA, &xfB, &xfA, edgeB, 1};
    }
    manifold->type = b2Manifold::e_faceA;
    return {polyA, polyB, &xfA, &xfB, edgeA, 0};
}

#if defined(KV_FIXED_LANES)
// b2CollidePolygons on the vector units.
KV_LANES_AVX2 void collidePolygonsAvx2(b2Manifold* manifold, const b2PolygonShape* polyA, const b2Transform& xfA,
                                       const b2PolygonShape* polyB, const b2Transform& xfB, b2Fixed totalRadius)
{
    int32_t edgeA = 0;
    int32_t edgeB = 0;
    b2Fixed separationA;
    b2Fixed separationB;
    findMaxSeparationsAvx2(&separationA, &edgeA, &separationB, &edgeB, polyA, xfA, polyB, xfB);
    if (separationA > totalRadius || separationB > totalRadius)
        return;
    const ReferenceChoice r =
        chooseReference(manifold, separationA, edgeA, separationB, edgeB, polyA, xfA, polyB, xfB);
    clipIncidentEdgeAvx2(manifold, r.poly1, *r.xf1, r.edge1, r.poly2, *r.xf2, r.flip, totalRadius);
}
#endif

// The incident edge of the other polygon is clipped against the side planes
// of the reference face, and the clipped points below the face are kept.
void collidePolygonsScalar(b2Manifold* manifold, const b2PolygonShape* polyA, const b2Transform& xfA,
                           const b2PolygonShape* polyB, const b2Transform& xfB, b2Fixed totalRadius)
{
    int32_t edgeA = 0;
    const b2Fixed separationA = findMaxSeparation(&edgeA, polyA, xfA, polyB, xfB, totalRadius);
    if (separationA > totalRadius)
        return;
    int32_t edgeB = 0;
    const b2Fixed separationB = findMaxSeparation(&edgeB, polyB, xfB, polyA, xfA, totalRadius);
    if (separationB > totalRadius)
        return;

    const ReferenceChoice r =
        chooseReference(manifold, separationA, edgeA, separationB, edgeB, polyA, xfA, polyB, xfB);
    const b2PolygonShape* poly1 = r.poly1;
    const b2PolygonShape* poly2 = r.poly2;
    const b2Transform& xf1 = *r.xf1;
    const b2Transform& xf2 = *r.xf2;
    const int32_t edge1 = r.edge1;
    const uint8_t flip = r.flip;

    b2ClipVertex incidentEdge[2];
    findIncidentEdge(incidentEdge, poly1, xf1, edge1, poly2, xf2);

    const int32_t count1 = poly1->m_count;
    const b2Vec2* vertices1 = poly1->m_vertices;

    const int32_t iv1 = edge1;
    const int32_t iv2 = edge1 + 1 < count1 ? edge1 + 1 : 0;

    b2Vec2 v11 = vertices1[iv1];
    b2Vec2 v12 = vertices1[iv2];

    const b2Vec2 localTangent = poly1->m_tangents[edge1];

    const b2Vec2 localNormal(localTangent.y, -localTangent.x);
    const b2Vec2 sum = v11 + v12;
    const b2Vec2 planePoint(b2Fixed::fromRaw(sum.x.raw() >> 1), b2Fixed::fromRaw(sum.y.raw() >> 1));

    const b2Vec2 tangent = b2Mul(xf1.q, localTangent);
    const b2Vec2 normal(tangent.y, -tangent.x);

    v11 = b2Mul(xf1, v11);
    v12 = b2Mul(xf1, v12);

    // Face offset.
    const b2Fixed frontOffset = b2Dot(normal, v11);

    // Side offsets, pushed out by the skins.
    const b2Fixed sideOffset1 = -b2Dot(tangent, v11) + totalRadius;
    const b2Fixed sideOffset2 = b2Dot(tangent, v12) + totalRadius;

    // Clip the incident edge against the two side planes.
    b2ClipVertex clipPoints1[2];
    b2ClipVertex clipPoints2[2];

    int32_t np = b2ClipSegmentToLine(clipPoints1, incidentEdge, -tangent, sideOffset1, iv1);
    if (np < 2)
        return;

    np = b2ClipSegmentToLine(clipPoints2, clipPoints1, tangent, sideOffset2, iv2);
    if (np < 2)
        return;

    manifold->localNormal = localNormal;
    manifold->localPoint = planePoint;

    for (int32_t i = 0; i < b2_maxManifoldPoints; ++i)
    {
        const b2Fixed separation = b2Dot(normal, clipPoints2[i].v) - frontOffset;
        if (separation <= totalRadius)
            addClippedPoint(manifold, xf2, clipPoints2[i], flip);
    }
}

}  // namespace

// Reference face: the face of either polygon with the largest separation
// (A preferred within a small tolerance, so the choice does not flicker).
void b2CollidePolygons(b2Manifold* manifold, const b2PolygonShape* polyA, const b2Transform& xfA,
                       const b2PolygonShape* polyB, const b2Transform& xfB)
{
    manifold->pointCount = 0;
    const b2Fixed totalRadius = polyA->m_radius + polyB->m_radius;
#if defined(KV_FIXED_LANES)
    if (b2VectorUnitsEnabled())
    {
        collidePolygonsAvx2(manifold, polyA, xfA, polyB, xfB, totalRadius);
        return;
    }
#endif
    collidePolygonsScalar(manifold, polyA, xfA, polyB, xfB, totalRadius);
}
