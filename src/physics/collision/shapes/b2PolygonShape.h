#pragma once

#include "physics/collision/shapes/b2Shape.h"

// Convex polygon of up to b2_maxPolygonVertices vertices in counter-clockwise
// order, with outward unit normals; m_normals[i] belongs to the edge from
// vertex i to vertex i + 1.
class b2PolygonShape : public b2Shape
{
public:
    b2PolygonShape();

    // Axis-aligned box of half-widths hx, hy around the origin.
    void SetAsBox(b2Fixed hx, b2Fixed hy);
    // Convex hull of up to the first eight points. Fewer than three distinct
    // points give the box SetAsBox(1, 1).
    void Set(const b2Vec2* points, int32_t count);
    // Normals, tangents and centroid from the current vertices and count.
    void UpdateNormalsAndCentroid();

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

    int32_t GetVertexCount() const { return m_count; }
    const b2Vec2& GetVertex(int32_t index) const { return m_vertices[index]; }

    b2Vec2 m_centroid;
    b2Vec2 m_vertices[b2_maxPolygonVertices];
    b2Vec2 m_normals[b2_maxPolygonVertices];
    // Unit direction of edge i (vertex i to i + 1), kept so contacts need not
    // normalise it each step; always derived from the vertices, never stored.
    b2Vec2 m_tangents[b2_maxPolygonVertices];
    int32_t m_count = 0;

private:
    void UpdateTangents();
};
