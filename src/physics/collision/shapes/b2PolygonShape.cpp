/*
 * Builds convex polygons and answers the geometric queries on them: point tests, distances, ray
 * casts, bounds, mass and submerged area. Set and SetAsBox replace the outline, and Read restores
 * one that Write recorded; each path ends by rebuilding the tangents, which are derived data. The
 * queries only read the vertices, normals and count, so these must agree before any query runs.
 * Point, distance, ray and buoyancy queries move their input into polygon coordinates once instead
 * of transforming every vertex. All arithmetic is 16.16 fixed point, so the grouping and order of
 * operations decide the low bits of a result.
 */
#include "physics/collision/shapes/b2PolygonShape.h"

#include "physics/common/b2BlockAllocator.h"
#include "physics/collision/b2CollisionLanes.h"
#include "physics/common/b2StateStream.h"
#include "physics/common/b2VectorUnits.h"

#include <cstdint>
#include <new>

namespace {

// The shift rounds toward minus infinity, unlike an integer division by two: raw -3 becomes -2,
// not -1. Swapping one for the other would change the bits of areas with a negative odd raw value.
b2Fixed halfOf(b2Fixed v)
{
    return b2Fixed::fromRaw(v.raw() >> 1);
}

// Kept out of line so that the vector path's caller stays small.
__attribute__((noinline)) void polygonShapeAABB(b2AABB* aabb, const b2Vec2* vertices, int32_t count,
                                                const b2Transform& xf, b2Fixed radius)
{
    // Seeding from vertex 0 means it is read even when count is 0, so the array must have at least
    // one element.
    b2Vec2 lower = b2Mul(xf, vertices[0]);
    b2Vec2 upper = lower;
    for (int32_t i = 1; i < count; ++i)
    {
        const b2Vec2 v = b2Mul(xf, vertices[i]);
        lower = b2Min(lower, v);
        upper = b2Max(upper, v);
    }

    const b2Vec2 r(radius, radius);
    aabb->lowerBound = lower - r;
    aabb->upperBound = upper + r;
}

#if defined(KV_FIXED_LANES)
// ComputeAABB four vertices per pass: every transformed vertex has the bits
// of b2Mul(xf, v), and the smallest and largest do not depend on the order.
KV_LANES_AVX2 void polygonShapeAABBAvx2(b2AABB* aabb, const b2Vec2* vertices, int32_t count, const b2Transform& xf,
                                        b2Fixed radius)
{
    const __m256i c = _mm256_set1_epi32(xf.q.c.raw());
    const __m256i s = _mm256_set1_epi32(xf.q.s.raw());
    const __m256i px = _mm256_set1_epi32(xf.p.x.raw());
    const __m256i py = _mm256_set1_epi32(xf.p.y.raw());

    // The inverted start values lose to any real vertex in the first pass. With count 0 they would
    // reach the output, so the caller must rule that out.
    __m256i lower = _mm256_set1_epi32(INT32_MAX);
    __m256i upper = _mm256_set1_epi32(INT32_MIN);
    for (int32_t first = 0; first < count; first += 4)
    {
        __m256i x, y;
        // Four vertices are loaded even in a partial pass, so the array behind the pointer must be
        // readable up to the next multiple of four.
        b2LanesRotate4(c, s, b2LanesLoad4(vertices + first), &x, &y);
        // Lane i: x in the low half, y in the high half, as in b2Vec2.
        __m256i xy = _mm256_blend_epi32(_mm256_add_epi32(x, px), _mm256_slli_epi64(_mm256_add_epi32(y, py), 32), 0xAA);
        // With count 5 the second pass has one real vertex: count - first is 1, only lane 0
        // compares greater than its index, and lanes 1 to 3 become copies of lane 0. Stale
        // vertices beyond the count therefore cannot widen the box.
        if (count - first < 4)
        {
            // Lanes past the last vertex repeat this pass's first one.
            const __m256i keep =
                _mm256_cmpgt_epi64(_mm256_set1_epi64x(count - first), _mm256_set_epi64x(3, 2, 1, 0));
            xy = _mm256_blendv_epi8(_mm256_permute4x64_epi64(xy, 0), xy, keep);
        }
        lower = _mm256_min_epi32(lower, xy);
        upper = _mm256_max_epi32(upper, xy);
    }

    // Folds four lanes into one: the first step swaps the 128-bit halves, the second swaps the
    // 64-bit lanes within each half. The low 64 bits then hold the smallest x and y over all
    // vertices, which is the part stored below.
    lower = _mm256_min_epi32(lower, _mm256_permute4x64_epi64(lower, _MM_SHUFFLE(1, 0, 3, 2)));
    lower = _mm256_min_epi32(lower, _mm256_shuffle_epi32(lower, _MM_SHUFFLE(1, 0, 3, 2)));
    upper = _mm256_max_epi32(upper, _mm256_permute4x64_epi64(upper, _MM_SHUFFLE(1, 0, 3, 2)));
    upper = _mm256_max_epi32(upper, _mm256_shuffle_epi32(upper, _MM_SHUFFLE(1, 0, 3, 2)));

    const __m128i r = _mm_set1_epi32(radius.raw());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&aabb->lowerBound), _mm_sub_epi32(_mm256_castsi256_si128(lower), r));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&aabb->upperBound), _mm_add_epi32(_mm256_castsi256_si128(upper), r));
}
#endif

}  // namespace

b2PolygonShape::b2PolygonShape()
{
    m_type = e_polygon;
    m_radius = b2_polygonRadius;
}

// The copy constructor brings the tangents along, so the clone needs no rebuild. The block belongs
// to the given allocator and has to go back to that one.
b2Shape* b2PolygonShape::Clone(b2BlockAllocator* allocator) const
{
    void* mem = allocator->Allocate(sizeof(b2PolygonShape));
    return new (mem) b2PolygonShape(*this);
}

// Read consumes the fields in exactly this order. Tangents are left out because Read derives them
// again from the vertices.
void b2PolygonShape::Write(b2StateStream* stream) const
{
    stream->WriteVec2(m_centroid);
    stream->WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i)
    {
        stream->WriteVec2(m_vertices[i]);
        stream->WriteVec2(m_normals[i]);
    }
}

void b2PolygonShape::Read(b2StateStream* stream)
{
    const b2Vec2 centroid = stream->ReadVec2();
    const int32_t count = stream->ReadInt32();
    if (stream->HasFailed())
        return;
    // The count must be checked before the loop, since it bounds the writes into the two fixed
    // local arrays. Zero passes and gives an empty polygon.
    if (count < 0 || count > b2_maxPolygonVertices)
    {
        stream->SetFailed();
        return;
    }

    // The record is gathered in locals and copied to the members only after the last failure
    // check, so a stream that ends midway leaves no half-written polygon.
    b2Vec2 vertices[b2_maxPolygonVertices];
    b2Vec2 normals[b2_maxPolygonVertices];
    for (int32_t i = 0; i < count; ++i)
    {
        vertices[i] = stream->ReadVec2();
        normals[i] = stream->ReadVec2();
    }
    if (stream->HasFailed())
        return;

    m_centroid = centroid;
    m_count = count;
    for (int32_t i = 0; i < count; ++i)
    {
        m_vertices[i] = vertices[i];
        m_normals[i] = normals[i];
    }
    UpdateTangents();
}

int32_t b2PolygonShape::GetChildCount() const
{
    return 1;
}

// The corners run counter-clockwise from the lower left only while hx and hy are positive. Normals
// and centroid are written as exact constants, so no rounding from a square root or a division
// enters them.
void b2PolygonShape::SetAsBox(b2Fixed hx, b2Fixed hy)
{
    m_count = 4;
    m_vertices[0].Set(-hx, -hy);
    m_vertices[1].Set(hx, -hy);
    m_vertices[2].Set(hx, hy);
    m_vertices[3].Set(-hx, hy);
    m_normals[0].Set(b2Fixed(), -b2_fixedOne);
    m_normals[1].Set(b2_fixedOne, b2Fixed());
    m_normals[2].Set(b2Fixed(), b2_fixedOne);
    m_normals[3].Set(-b2_fixedOne, b2Fixed());
    m_centroid.SetZero();
    UpdateTangents();
}

// Normalised like any other edge, not set to the axes: a box's edge length
// need not come back exact from the square root.
void b2PolygonShape::UpdateTangents()
{
    for (int32_t i = 0; i < m_count; ++i)
    {
        // The last edge closes the loop: with four vertices, edge 3 runs from vertex 3 back to
        // vertex 0.
        const int32_t i2 = i + 1 < m_count ? i + 1 : 0;
        m_tangents[i] = m_vertices[i2] - m_vertices[i];
        m_tangents[i].Normalize();
    }
}

void b2PolygonShape::Set(const b2Vec2* points, int32_t count)
{
    if (count < 3)
    {
        SetAsBox(b2_fixedOne, b2_fixedOne);
        return;
    }

    // The cut comes before the welding, so duplicates among the first points use up places and
    // later points do not fill them.
    const int32_t n = count < b2_maxPolygonVertices ? count : b2_maxPolygonVertices;

    // Weld points that are too close to tell apart.
    b2Vec2 ps[b2_maxPolygonVertices];
    int32_t tempCount = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const b2Vec2 v = points[i];
        bool unique = true;
        for (int32_t j = 0; j < tempCount; ++j)
        {
            // A point is compared only with those already kept, so the first of a cluster wins. If
            // B is close to A and C is close to B but not to A, B is dropped and C stays.
            if (b2DistanceSquared(v, ps[j]) < b2_weldDistanceSquared)
            {
                unique = false;
                break;
            }
        }
        if (unique)
            ps[tempCount++] = v;
    }

    const int32_t m = tempCount;
    if (m < 3)
    {
        SetAsBox(b2_fixedOne, b2_fixedOne);
        return;
    }

    // Gift wrapping from the right-most point (lowest on ties).
    int32_t i0 = 0;
    b2Fixed x0 = ps[0].x;
    for (int32_t i = 1; i < m; ++i)
    {
        const b2Fixed x = ps[i].x;
        // An extreme point is sure to be a hull corner, which the walk needs as its start and end.
        // Of (1, 1) and (1, -1) the second is chosen.
        if (x > x0 || (x == x0 && ps[i].y < ps[i0].y))
        {
            i0 = i;
            x0 = x;
        }
    }

    int32_t hull[b2_maxPolygonVertices];
    int32_t hullCount = 0;
    int32_t ih = i0;
    for (;;)
    {
        // Rounded cross products can send the walk round a cycle that never
        // comes back to the start; give up before the hull array overflows.
        if (hullCount == b2_maxPolygonVertices)
        {
            SetAsBox(b2_fixedOne, b2_fixedOne);
            return;
        }
        hull[hullCount] = ih;

        int32_t ie = 0;
        for (int32_t j = 1; j < m; ++j)
        {
            // The candidate is still the current corner, so r would be zero and every cross
            // product with it too. Any other point is a better first guess.
            if (ie == ih)
            {
                ie = j;
                continue;
            }

            const b2Vec2 r = ps[ie] - ps[hull[hullCount]];
            const b2Vec2 v = ps[j] - ps[hull[hullCount]];
            // A negative cross product puts point j clockwise of the current candidate. Taking it
            // each time leaves the remaining points to the left of the final edge, which gives the
            // counter-clockwise order the normals depend on.
            const b2Fixed c = b2Cross(r, v);
            if (c < b2Fixed())
                ie = j;
            // Collinear: keep the farther point.
            if (c == b2Fixed() && v.LengthSquared() > r.LengthSquared())
                ie = j;
        }

        ++hullCount;
        ih = ie;
        if (ie == i0)
            break;
    }

    m_count = hullCount;
    for (int32_t i = 0; i < hullCount; ++i)
        m_vertices[i] = ps[hull[i]];

    UpdateNormalsAndCentroid();
}

void b2PolygonShape::UpdateNormalsAndCentroid()
{
    for (int32_t i = 0; i < m_count; ++i)
    {
        const int32_t i2 = i + 1 < m_count ? i + 1 : 0;
        const b2Vec2 edge = m_vertices[i2] - m_vertices[i];
        // Crossing with one turns the edge a quarter clockwise, which points outward for
        // counter-clockwise vertices. The bottom edge (2, 0) of a box gives (0, -2), normalised to
        // (0, -1).
        m_normals[i] = b2Cross(edge, b2_fixedOne);
        m_normals[i].Normalize();
    }
    UpdateTangents();

    // Triangles fanned from the origin.
    b2Vec2 c;
    b2Fixed area;
    for (int32_t i = 0; i < m_count; ++i)
    {
        const int32_t i2 = i + 1 < m_count ? i + 1 : 0;
        const b2Vec2& p2 = m_vertices[i];
        const b2Vec2& p3 = m_vertices[i2];
        // The areas are signed, so triangles outside the polygon cancel when the origin is not
        // inside it. For the box SetAsBox(1, 1) each cross product is 2 and each area 1, four in
        // total.
        const b2Fixed triangleArea = halfOf(b2Cross(p2, p3));
        area += triangleArea;
        c += (triangleArea * b2_oneThird) * (p2 + p3);
    }
    // The reciprocal of zero is defined as zero, so a polygon without area gets its centroid at
    // the origin.
    m_centroid = area.reciprocal() * c;
}

bool b2PolygonShape::TestPoint(const b2Transform& xf, const b2Vec2& p) const
{
    const b2Vec2 pLocal = b2MulT(xf.q, p - xf.p);
    for (int32_t i = 0; i < m_count; ++i)
    {
        // One face with the point in front of it is enough to reject. A point exactly on a face
        // counts as inside, and m_radius plays no part.
        if (b2Dot(m_normals[i], pLocal - m_vertices[i]) > b2Fixed())
            return false;
    }
    return true;
}

void b2PolygonShape::ComputeDistance(const b2Transform& xf, const b2Vec2& p, b2Fixed* distance,
                                     b2Vec2* normal, int32_t) const
{
    const b2Vec2 pLocal = b2MulT(xf.q, p - xf.p);
    b2Fixed maxDistance = -b2_maxFloat;
    b2Vec2 normalForMaxDistance = pLocal;

    for (int32_t i = 0; i < m_count; ++i)
    {
        // The signed distance to the face plane, negative behind it. The largest one decides: in
        // the box SetAsBox(1, 1), point (0.5, 0) gives -0.5 from the right face, so the distance
        // is negative and its size is the depth.
        const b2Fixed dot = b2Dot(m_normals[i], pLocal - m_vertices[i]);
        if (dot > maxDistance)
        {
            maxDistance = dot;
            normalForMaxDistance = m_normals[i];
        }
    }

    if (maxDistance > b2Fixed())
    {
        // Outside: the nearest vertex may be closer than the nearest face plane.
        b2Vec2 minDistance = normalForMaxDistance;
        b2Fixed minDistance2 = maxDistance * maxDistance;
        for (int32_t i = 0; i < m_count; ++i)
        {
            const b2Vec2 distanceVec = pLocal - m_vertices[i];
            const b2Fixed distance2 = distanceVec.LengthSquared();
            if (minDistance2 > distance2)
            {
                minDistance = distanceVec;
                minDistance2 = distance2;
            }
        }

        *distance = b2Sqrt(minDistance2);
        *normal = b2Mul(xf.q, minDistance);
        // The vector is either a unit face normal or the unscaled offset from a vertex, so it can
        // be normalised only after that choice.
        normal->Normalize();
    }
    else
    {
        *distance = maxDistance;
        *normal = b2Mul(xf.q, normalForMaxDistance);
    }
}

bool b2PolygonShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input,
                             const b2Transform& xf, int32_t) const
{
    // The ray in polygon coordinates.
    const b2Vec2 p1 = b2MulT(xf.q, input.p1 - xf.p);
    const b2Vec2 p2 = b2MulT(xf.q, input.p2 - xf.p);
    const b2Vec2 d = p2 - p1;

    // The part of the ray still inside all faces seen so far is the interval from lower to upper,
    // starting as 0 to maxFraction. Each face can only shrink it.
    b2Fixed lower;
    b2Fixed upper = input.maxFraction;
    int32_t index = -1;

    for (int32_t i = 0; i < m_count; ++i)
    {
        // p = p1 + t * d; dot(normal, p - v) = 0 on the face plane.
        const b2Fixed numerator = b2Dot(m_normals[i], m_vertices[i] - p1);
        // Negative when the ray heads into the face, positive when it heads out. Both branches
        // below compare products instead of quotients, so they divide only when the bound really
        // moves; the negative divisor is why the entering test also uses less-than.
        const b2Fixed denominator = b2Dot(m_normals[i], d);
        const int32_t den = denominator.raw();

        // Such small divisors would push quotients out of the 16.16 range: -2.0 divided by raw -3
        // is about 43691, above the limit of 32768.
        if (den >= -3 && den <= 3)
        {
            // Parallel: outside this face means a miss.
            if (numerator < b2Fixed())
                return false;
        }
        else if (den < 0 && numerator < denominator * lower)
        {
            // Entering through this face.
            lower = numerator / denominator;
            index = i;
        }
        else if (den > 0 && numerator < denominator * upper)
        {
            // Leaving through this face.
            upper = numerator / denominator;
        }

        if (upper < lower)
            return false;
    }

    // From (-3, 0) to (3, 0) through the box SetAsBox(1, 1), the left face gives -2 / -6, so lower
    // is about 1/3, and the right face gives 4 / 6. A ray starting inside enters through no face,
    // keeps index at -1 and reports a miss.
    if (index >= 0)
    {
        output->fraction = lower;
        output->normal = b2Mul(xf.q, m_normals[index]);
        return true;
    }
    return false;
}

void b2PolygonShape::ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t) const
{
#if defined(KV_FIXED_LANES)
    // The vector version cannot handle an empty polygon, so that case falls through to the scalar
    // one. Both give the same bits, so the choice does not affect results.
    if (m_count > 0 && b2VectorUnitsEnabled())
    {
        polygonShapeAABBAvx2(aabb, m_vertices, m_count, xf, m_radius);
        return;
    }
#endif
    polygonShapeAABB(aabb, m_vertices, m_count, xf, m_radius);
}

void b2PolygonShape::ComputeMass(b2MassData* massData, b2Fixed density) const
{
    // Triangles fanned from the vertex mean, which keeps the products small.
    b2Vec2 sum;
    for (int32_t i = 0; i < m_count; ++i)
        sum += m_vertices[i];
    const b2Vec2 s = sum * b2Fixed::fromInt(m_count).reciprocal();

    // 65536 / 12 rounded down, the factor for a triangle's inertia about its fan corner.
    const b2Fixed k_inv12 = b2Fixed::fromRaw(5461);

    b2Vec2 center;
    b2Fixed area;
    b2Fixed I;
    for (int32_t i = 0; i < m_count; ++i)
    {
        const int32_t i2 = i + 1 < m_count ? i + 1 : 0;
        const b2Vec2 e1 = m_vertices[i] - s;
        const b2Vec2 e2 = m_vertices[i2] - s;

        const b2Fixed D = b2Cross(e1, e2);
        const b2Fixed triangleArea = halfOf(D);
        area += triangleArea;
        center += (triangleArea * b2_oneThird) * (e1 + e2);

        const b2Fixed intx2 = e1.x * e1.x + e2.x * e1.x + e2.x * e2.x;
        const b2Fixed inty2 = e1.y * e1.y + e2.y * e1.y + e2.y * e2.y;
        I += (D * k_inv12) * (intx2 + inty2);
    }

    massData->mass = area * density;
    // Still relative to the vertex mean s. It must stay so, because the inertia step below needs
    // this centre as well as the shifted one.
    center = center * area.reciprocal();
    massData->center = center + s;
    massData->I = massData->mass * (b2Dot(massData->center, massData->center) - b2Dot(center, center)) +
                  I * density;
}

b2Fixed b2PolygonShape::ComputeSubmergedArea(const b2Vec2& normal, b2Fixed offset,
                                             const b2Transform& xf, b2Vec2* c) const
{
    const b2Vec2 normalL = b2MulT(xf.q, normal);
    // Moves the plane into polygon coordinates: the body position's share of the dot product goes
    // into the offset, and the rotation into the normal.
    const b2Fixed offsetL = offset - b2Dot(normal, xf.p);

    b2Fixed depths[b2_maxPolygonVertices];
    int32_t diveCount = 0;
    int32_t intoIndex = -1;
    int32_t outoIndex = -1;
    bool lastSubmerged = false;
    for (int32_t i = 0; i < m_count; ++i)
    {
        depths[i] = b2Dot(normalL, m_vertices[i]) - offsetL;
        // Depths down to raw -1 count as dry, so a vertex lying on the surface does not flip to
        // wet through a rounding error of one unit.
        const bool isSubmerged = depths[i].raw() < -1;
        if (i > 0)
        {
            if (isSubmerged && !lastSubmerged)
            {
                // Both indices name the start of the crossing edge: the last dry vertex here, the
                // last wet one in outoIndex.
                intoIndex = i - 1;
                ++diveCount;
            }
            else if (!isSubmerged && lastSubmerged)
            {
                outoIndex = i - 1;
                ++diveCount;
            }
        }
        lastSubmerged = isSubmerged;
    }

    if (diveCount == 0)
    {
        if (!lastSubmerged)
            return b2Fixed();

        // Entirely below the surface.
        b2Vec2 center;
        b2Fixed area;
        for (int32_t i = 0; i < m_count; ++i)
        {
            const int32_t i2 = i + 1 < m_count ? i + 1 : 0;
            const b2Vec2& e1 = m_vertices[i];
            const b2Vec2& e2 = m_vertices[i2];
            const b2Fixed triangleArea = halfOf(b2Cross(e1, e2));
            area += triangleArea;
            center += (triangleArea * b2_oneThird) * (e1 + e2);
        }
        *c = b2Mul(xf, area.reciprocal() * center);
        return area;
    }
    // The loop never looks at the edge from the last vertex to vertex 0. A single change therefore
    // means the other crossing is on that edge, whose start is m_count - 1.
    if (diveCount == 1)
    {
        if (intoIndex == -1)
            intoIndex = m_count - 1;
        else
            outoIndex = m_count - 1;
    }

    const int32_t intoIndex2 = (intoIndex + 1) % m_count;
    const int32_t outoIndex2 = (outoIndex + 1) % m_count;

    // One end of each edge is wet and the other dry, so the depths differ and the divisor is not
    // zero. With the box SetAsBox(1, 1) half under a level surface, both lambdas are 0.5 and the
    // crossings are (-1, 0) and (1, 0).
    const b2Fixed intoLambda = (b2Fixed() - depths[intoIndex]) / (depths[intoIndex2] - depths[intoIndex]);
    const b2Fixed outoLambda = (b2Fixed() - depths[outoIndex]) / (depths[outoIndex2] - depths[outoIndex]);

    const b2Vec2 intoVec(m_vertices[intoIndex].x * (b2_fixedOne - intoLambda) + m_vertices[intoIndex2].x * intoLambda,
                         m_vertices[intoIndex].y * (b2_fixedOne - intoLambda) + m_vertices[intoIndex2].y * intoLambda);
    const b2Vec2 outoVec(m_vertices[outoIndex].x * (b2_fixedOne - outoLambda) + m_vertices[outoIndex2].x * outoLambda,
                         m_vertices[outoIndex].y * (b2_fixedOne - outoLambda) + m_vertices[outoIndex2].y * outoLambda);

    // Fan of the submerged part from the point where the surface comes in.
    b2Fixed area;
    b2Vec2 center;
    b2Vec2 p2 = m_vertices[intoIndex2];
    int32_t i = intoIndex2;
    // Walks the wet vertices and replaces the first dry one by the exit point. In the half-sunk
    // box this makes two triangles of area 1, so the result is 2.
    while (i != outoIndex2)
    {
        i = (i + 1) % m_count;
        const b2Vec2 p3 = i == outoIndex2 ? outoVec : m_vertices[i];

        const b2Fixed triangleArea = halfOf(b2Cross(p2 - intoVec, p3 - intoVec));
        area += triangleArea;
        // The fan corner is not the origin here, so all three corners enter the sum.
        center += (triangleArea * b2_oneThird) * (intoVec + p2 + p3);
        p2 = p3;
    }

    *c = b2Mul(xf, center * area.reciprocal());
    return area;
}
