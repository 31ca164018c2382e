/*
 * Implements a solid circle whose queries first move m_p into world space and then work with that
 * centre and m_radius. There is a single child, so child indexes are ignored. Mass, distance and
 * ray results come from closed formulas in fixed point. Only the submerged centroid goes through a
 * float.
 */
#include "physics/collision/shapes/b2CircleShape.h"

#include "physics/common/b2BlockAllocator.h"
#include "physics/common/b2StateStream.h"

#include <cmath>
#include <new>

b2CircleShape::b2CircleShape()
{
    m_type = e_circle;
    m_radius = b2Fixed();
}

b2Shape* b2CircleShape::Clone(b2BlockAllocator* allocator) const
{
    void* mem = allocator->Allocate(sizeof(b2CircleShape));
    return new (mem) b2CircleShape(*this);
}

void b2CircleShape::Write(b2StateStream* stream) const
{
    // The centre is all that is written here; m_radius is not, and Read leaves it unchanged.
    stream->WriteFixed(m_p.x);
    stream->WriteFixed(m_p.y);
}

void b2CircleShape::Read(b2StateStream* stream)
{
    const b2Fixed x = stream->ReadFixed();
    const b2Fixed y = stream->ReadFixed();
    if (stream->HasFailed())
        return;
    m_p.Set(x, y);
}

int32_t b2CircleShape::GetChildCount() const
{
    return 1;
}

bool b2CircleShape::TestPoint(const b2Transform& xf, const b2Vec2& p) const
{
    const b2Vec2 center = b2MulShapePoint(xf, m_p);
    const b2Vec2 d = p - center;
    // Comparing squares avoids a root, and a point exactly on the rim counts as inside.
    return b2Dot(d, d) <= m_radius * m_radius;
}

void b2CircleShape::ComputeDistance(const b2Transform& xf, const b2Vec2& p, b2Fixed* distance,
                                    b2Vec2* normal, int32_t) const
{
    const b2Vec2 center = b2MulShapePoint(xf, m_p);
    const b2Vec2 d = p - center;
    // The distance is negative inside: with radius 1, a point 0.25 from the centre gives -0.75.
    const b2Fixed d1 = d.Length();
    *distance = d1 - m_radius;
    // The reciprocal of 0 is 0, so a point at the centre gets a zero normal.
    *normal = d1.reciprocal() * d;
}

bool b2CircleShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input,
                            const b2Transform& xf, int32_t) const
{
    const b2Vec2 position = b2MulShapePoint(xf, m_p);
    const b2Vec2 s = input.p1 - position;
    const b2Fixed b = b2Dot(s, s) - m_radius * m_radius;

    const b2Vec2 r = input.p2 - input.p1;
    const b2Fixed c = b2Dot(s, r);
    const b2Fixed rr = b2Dot(r, r);
    // Quarter discriminant of rr·a² + 2c·a + b = 0, the ray meeting the rim. Negative means a
    // miss; a tiny rr is rejected because a is divided by it later.
    const b2Fixed sigma = c * c - rr * b;

    if (sigma < b2Fixed() || rr < b2_epsilon)
        return false;

    // Takes the nearer root, still scaled by rr, so only hits need the division. For radius 1 at
    // the origin and a ray from (-3, 0) to (1, 0), c = -12, rr = 16 and sigma = 16, so a = 8 and
    // the fraction is 0.5. A start inside gives a negative a and no hit.
    b2Fixed a = -(c + b2Sqrt(sigma));
    if (b2Fixed() <= a && a <= rr * input.maxFraction)
    {
        a = a / rr;
        output->fraction = a;
        output->normal = s + a * r;
        output->normal.Normalize();
        return true;
    }
    return false;
}

void b2CircleShape::ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t) const
{
    const b2Vec2 p = b2MulShapePoint(xf, m_p);
    aabb->lowerBound.Set(p.x - m_radius, p.y - m_radius);
    aabb->upperBound.Set(p.x + m_radius, p.y + m_radius);
}

void b2CircleShape::ComputeMass(b2MassData* massData, b2Fixed density) const
{
    massData->mass = ((density * b2_pi) * m_radius) * m_radius;
    massData->center = m_p;
    const b2Fixed halfRadius = b2Fixed::fromRaw(m_radius.raw() >> 1);
    // Inertia about the body origin: the disc's own r²/2 plus the squared offset of its centre.
    // Radius 2 at (3, 0) gives mass · (2 + 9).
    massData->I = massData->mass * (halfRadius * m_radius + b2Dot(m_p, m_p));
}

b2Fixed b2CircleShape::ComputeSubmergedArea(const b2Vec2& normal, b2Fixed offset,
                                            const b2Transform& xf, b2Vec2* c) const
{
    const b2Vec2 p = b2MulShapePoint(xf, m_p);
    // Signed depth of the centre below the surface. Below -m_radius the circle is dry and *c is
    // not written; above m_radius it is fully submerged.
    const b2Fixed l = offset - normal.x * p.x - normal.y * p.y;

    if (l < -m_radius)
        return b2Fixed();
    if (l > m_radius)
    {
        *c = p;
        return (m_radius * b2_pi) * m_radius;
    }

    const b2Fixed r2 = m_radius * m_radius;
    const b2Fixed l2 = l * l;
    const b2Fixed h = l / m_radius;
    // Area of the circular segment; l = 0 leaves r² · π/2, half the disc.
    const b2Fixed area = l * b2Sqrt(r2 - l2) + r2 * (b2Asin(h) + b2_halfPi);

    // Buoyancy is never part of a simulation step, so the one float
    // power here cannot reach a checksum.
    const float rest = static_cast<float>((r2 - l2).raw()) / 65536.0f;
    // Moment of the segment along the normal, negative because its centroid lies away from the
    // surface. Radius 1 and l = 0 give about -0.667 / 1.571 = -0.424.
    const b2Fixed com = b2Fixed::fromFloat(std::pow(rest, 1.5f) * -0.6666667f);

    *c = p + (com / area) * normal;
    return area;
}
