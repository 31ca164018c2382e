/*
 * Implements a single segment that has no interior and no mass. Distance and ray queries treat it
 * as a bare line, and m_radius only widens the bounding box. The neighbour vertices are stored,
 * cloned and streamed, but none of the queries here reads them.
 */
#include "physics/collision/shapes/b2EdgeShape.h"

#include "physics/common/b2BlockAllocator.h"
#include "physics/common/b2StateStream.h"

#include <new>

b2EdgeShape::b2EdgeShape()
{
    m_type = e_edge;
    m_radius = b2_polygonRadius;
}

void b2EdgeShape::Set(const b2Vec2& v1, const b2Vec2& v2)
{
    m_vertex1 = v1;
    m_vertex2 = v2;
    // Only the flags are cleared; the old neighbour coordinates stay in place and mean nothing
    // until a flag is set again.
    m_hasVertex0 = false;
    m_hasVertex3 = false;
}

b2Shape* b2EdgeShape::Clone(b2BlockAllocator* allocator) const
{
    void* mem = allocator->Allocate(sizeof(b2EdgeShape));
    return new (mem) b2EdgeShape(*this);
}

void b2EdgeShape::Write(b2StateStream* stream) const
{
    // Neighbours are written even when their flags are off, which keeps the layout fixed for Read.
    stream->WriteVec2(m_vertex1);
    stream->WriteVec2(m_vertex2);
    stream->WriteVec2(m_vertex0);
    stream->WriteVec2(m_vertex3);
    stream->WriteBool(m_hasVertex0);
    stream->WriteBool(m_hasVertex3);
}

void b2EdgeShape::Read(b2StateStream* stream)
{
    const b2Vec2 v1 = stream->ReadVec2();
    const b2Vec2 v2 = stream->ReadVec2();
    const b2Vec2 v0 = stream->ReadVec2();
    const b2Vec2 v3 = stream->ReadVec2();
    const bool has0 = stream->ReadBool();
    const bool has3 = stream->ReadBool();
    // Members are assigned only after the whole record has been read, so a failure leaves the edge
    // unchanged.
    if (stream->HasFailed())
        return;
    m_vertex1 = v1;
    m_vertex2 = v2;
    m_vertex0 = v0;
    m_vertex3 = v3;
    m_hasVertex0 = has0;
    m_hasVertex3 = has3;
}

int32_t b2EdgeShape::GetChildCount() const
{
    return 1;
}

bool b2EdgeShape::TestPoint(const b2Transform&, const b2Vec2&) const
{
    return false;
}

void b2EdgeShape::ComputeDistance(const b2Transform& xf, const b2Vec2& p, b2Fixed* distance,
                                  b2Vec2* normal, int32_t) const
{
    const b2Vec2 v1 = b2Mul(xf, m_vertex1);
    const b2Vec2 v2 = b2Mul(xf, m_vertex2);

    b2Vec2 d = p - v1;
    const b2Vec2 s = v2 - v1;
    const b2Fixed ds = b2Dot(d, s);
    // If the projection falls at or before v1, then v1 is nearest and d is already right.
    if (ds > b2Fixed())
    {
        const b2Fixed s2 = b2Dot(s, s);
        // Past v2 the end point is nearest; otherwise the part along the edge is removed. For an
        // edge from (0, 0) to (4, 0) and p = (1, 3), ds / s2 = 4 / 16 and d becomes (0, 3). If s2
        // rounds to 0, the first branch is taken, so nothing is divided by zero.
        if (ds > s2)
            d = p - v2;
        else
            d -= (ds / s2) * s;
    }

    const b2Fixed d1 = d.Length();
    *distance = d1;
    *normal = d1 > b2Fixed() ? d1.reciprocal() * d : b2Vec2();
}

bool b2EdgeShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input,
                          const b2Transform& xf, int32_t) const
{
    // The ray in edge coordinates.
    const b2Vec2 p1 = b2MulT(xf.q, input.p1 - xf.p);
    // Rotation and translation keep proportions, so a fraction found in edge coordinates also
    // holds for the world ray.
    const b2Vec2 p2 = b2MulT(xf.q, input.p2 - xf.p);
    const b2Vec2 d = p2 - p1;

    const b2Vec2 e = m_vertex2 - m_vertex1;
    b2Vec2 normal(e.y, -e.x);
    normal.Normalize();

    // Ray against the edge's line.
    const b2Fixed numerator = b2Dot(normal, m_vertex1 - p1);
    const b2Fixed denominator = b2Dot(normal, d);
    // Near-parallel rays within two raw units count as parallel.
    if (denominator.raw() >= -2 && denominator.raw() <= 2)
        return false;

    const b2Fixed t = numerator / denominator;
    if (t < b2Fixed() || input.maxFraction < t)
        return false;

    const b2Vec2 q = p1 + t * d;

    // Where along the segment the line was hit.
    const b2Vec2 r = m_vertex2 - m_vertex1;
    const b2Fixed rr = b2Dot(r, r);
    if (rr == b2Fixed())
        return false;
    // Position of the hit along the segment, 0 at m_vertex1 and 1 at m_vertex2, both ends
    // included.
    const b2Fixed s = b2Dot(q - m_vertex1, r) / rr;
    if (s < b2Fixed() || s.raw() > b2Fixed::kOne)
        return false;

    output->fraction = t;
    // Turns the normal towards the ray's start, so both sides can be hit. For an edge from (0, 0)
    // to (4, 0) and a ray from (1, 2) to (1, -2), normal is (0, -1), numerator 2 and t = 0.5, and
    // the result is (0, 1).
    if (numerator > b2Fixed())
        output->normal = -b2Mul(xf.q, normal);
    else
        output->normal = b2Mul(xf.q, normal);
    return true;
}

void b2EdgeShape::ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t) const
{
    const b2Vec2 v1 = b2Mul(xf, m_vertex1);
    const b2Vec2 v2 = b2Mul(xf, m_vertex2);
    const b2Vec2 r(m_radius, m_radius);
    aabb->lowerBound = b2Min(v1, v2) - r;
    aabb->upperBound = b2Max(v1, v2) + r;
}

void b2EdgeShape::ComputeMass(b2MassData* massData, b2Fixed) const
{
    massData->mass = b2Fixed();
    const b2Vec2 sum = m_vertex1 + m_vertex2;
    // Halves the raw sum to get the midpoint, so the centre is meaningful even with zero mass.
    massData->center.Set(b2Fixed::fromRaw(sum.x.raw() >> 1), b2Fixed::fromRaw(sum.y.raw() >> 1));
    massData->I = b2Fixed();
}

b2Fixed b2EdgeShape::ComputeSubmergedArea(const b2Vec2&, b2Fixed, const b2Transform&, b2Vec2*) const
{
    return b2Fixed();
}
