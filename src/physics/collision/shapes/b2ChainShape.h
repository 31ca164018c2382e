#pragma once

#include "physics/collision/shapes/b2Shape.h"

class b2EdgeShape;

// Polyline of edges; child i is the edge from vertex i to vertex i + 1. The
// optional m_prevVertex / m_nextVertex are the neighbours of the two ends.
class b2ChainShape : public b2Shape
{
public:
    b2ChainShape();
    ~b2ChainShape() override;

    b2ChainShape(const b2ChainShape&) = delete;
    b2ChainShape& operator=(const b2ChainShape&) = delete;

    // Copies the vertices into an array of its own; both end neighbours off.
    void CreateChain(const b2Vec2* vertices, int32_t count);
    // Child edge `index` with its neighbours for smooth collision.
    void GetChildEdge(b2EdgeShape* edge, int32_t index) const;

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

    b2Vec2* m_vertices = nullptr;  // from b2Alloc, owned
    int32_t m_count = 0;
    b2Vec2 m_prevVertex, m_nextVertex;
    bool m_hasPrevVertex = false;
    bool m_hasNextVertex = false;

private:
    void FreeVertices();
    // Vertex after `index`, wrapping to the first.
    int32_t NextIndex(int32_t index) const { return index + 1 == m_count ? 0 : index + 1; }
};
