#pragma once

#include "physics/common/b2Math.h"

#include <cstdint>

class b2BlockAllocator;
class b2StateStream;

// b2Mul(xf, p) with the origin, where almost every circle sits, mapped
// straight to xf.p: each product with a zero coordinate is exactly zero, so
// the result is the same and the step is free.
inline b2Vec2 b2MulShapePoint(const b2Transform& xf, const b2Vec2& p)
{
    if ((p.x.raw() | p.y.raw()) == 0)
        return xf.p;
    return b2Mul(xf, p);
}

// Mass of a shape: total mass, centroid and rotational inertia about the
// body origin.
struct b2MassData
{
    b2Fixed mass;
    b2Vec2 center;
    b2Fixed I;
};

// Segment p1 -> p2; only hits at fractions up to maxFraction count.
struct b2RayCastInput
{
    b2Vec2 p1, p2;
    b2Fixed maxFraction;
};

struct b2RayCastOutput
{
    b2Vec2 normal;
    b2Fixed fraction;
};

// Collision geometry attached to a body through a fixture. Shapes with more
// than one child (chains) take the child index in their queries.
class b2Shape
{
public:
    enum Type
    {
        e_circle = 0,
        e_edge = 1,
        e_polygon = 2,
        e_chain = 3,
        e_typeCount = 4
    };

    virtual ~b2Shape() = default;

    // Copy placed in a block of the allocator; free it with the size of the
    // concrete kind after calling the destructor.
    virtual b2Shape* Clone(b2BlockAllocator* allocator) const = 0;
    // Block size of the class for `type`; 0 when there is none.
    static int32_t GetClassSize(int32_t type);

    // State record without the type and the radius (the owner writes those).
    virtual void Write(b2StateStream* stream) const = 0;
    // Fills the shape from its record. A record that is cut short or holds a
    // count outside its limits fails the stream and leaves the shape as it was.
    virtual void Read(b2StateStream* stream) = 0;

    virtual int32_t GetChildCount() const = 0;
    virtual bool TestPoint(const b2Transform& xf, const b2Vec2& p) const = 0;
    virtual void ComputeDistance(const b2Transform& xf, const b2Vec2& p, b2Fixed* distance,
                                 b2Vec2* normal, int32_t childIndex) const = 0;
    virtual bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input,
                         const b2Transform& xf, int32_t childIndex) const = 0;
    virtual void ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t childIndex) const = 0;
    virtual void ComputeMass(b2MassData* massData, b2Fixed density) const = 0;
    // Area below the plane dot(normal, x) = offset (buoyancy); writes the
    // centroid of that area to *c unless the area is empty.
    virtual b2Fixed ComputeSubmergedArea(const b2Vec2& normal, b2Fixed offset,
                                         const b2Transform& xf, b2Vec2* c) const = 0;

    Type GetType() const { return m_type; }

    Type m_type = e_circle;
    b2Fixed m_radius;

protected:
    b2Shape() = default;
    b2Shape(const b2Shape&) = default;
    b2Shape& operator=(const b2Shape&) = default;
};
