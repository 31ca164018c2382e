/*
 * Declares a one-child shape whose geometry is just m_p and the inherited m_radius. The childIndex
 * parameters serve the shared b2Shape interface and do not affect the results.
 */
#pragma once

#include "physics/collision/shapes/b2Shape.h"

// Solid circle of radius m_radius around m_p (body coordinates).
class b2CircleShape : public b2Shape
{
public:
    b2CircleShape();

    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    void Write(b2StateStream* stream) const override;
    void Read(b2StateStream* stream) override;
    int32_t GetChildCount() const override;
    bool TestPoint(const b2Transform& xf, const b2Vec2& p) const override;
    void ComputeDistance(const b2Transform& xf, const b2Vec2& p, b2Fixed* distance, b2Vec2* normal,
                         int32_t childIndex) const override;
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                 int32_t childIndex) const override;
    void ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t childIndex) const override;
    void ComputeMass(b2MassData* massData, b2Fixed density) const override;
    // `c` is written only when some of the circle is submerged, so check for a nonzero area before
    // using it.
    b2Fixed ComputeSubmergedArea(const b2Vec2& normal, b2Fixed offset, const b2Transform& xf,
                                 b2Vec2* c) const override;

    // An offset from the body origin also raises the inertia that ComputeMass reports.
    b2Vec2 m_p;
};
