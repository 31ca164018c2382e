/*
 * Declares a one-child segment shape that also serves as the temporary child edge of a chain. A
 * chain fills the public fields directly, while Set prepares a standalone edge.
 */
#pragma once

#include "physics/collision/shapes/b2Shape.h"

// Segment from m_vertex1 to m_vertex2. The optional neighbours m_vertex0 and
// m_vertex3 let collisions pass smoothly over the joints of a chain.
class b2EdgeShape : public b2Shape
{
public:
    b2EdgeShape();

    // Turns both neighbours off, so assign those and their flags after this call.
    void Set(const b2Vec2& v1, const b2Vec2& v2);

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
    b2Fixed ComputeSubmergedArea(const b2Vec2& normal, b2Fixed offset, const b2Transform& xf,
                                 b2Vec2* c) const override;

    b2Vec2 m_vertex1, m_vertex2;
    // Read each one only while its flag is true; Set leaves stale coordinates here.
    b2Vec2 m_vertex0, m_vertex3;
    // Separate flags let an edge at the end of a chain have a neighbour on one side only.
    bool m_hasVertex0 = false;
    bool m_hasVertex3 = false;
};
