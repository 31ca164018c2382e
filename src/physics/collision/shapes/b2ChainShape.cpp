/*
 * Keeps a polyline in one owned vertex array and answers queries one edge at a time. CreateChain
 * and Read fill the array, and both release the old one through FreeVertices, as the destructor
 * does. Distance and ray queries build a temporary b2EdgeShape for the requested child and leave
 * the geometry to it. The array must be filled before a child is queried, with child indexes from
 * 0 to m_count - 2.
 */
#include "physics/collision/shapes/b2ChainShape.h"

#include "physics/common/b2BlockAllocator.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/common/b2StateStream.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kVertexRecordSize = 8;

// Vertex arrays through the library allocator; none for an empty chain.
b2Vec2* allocVertices(int32_t count)
{
    if (count <= 0)
        return nullptr;
    return static_cast<b2Vec2*>(b2Alloc(count * static_cast<int32_t>(sizeof(b2Vec2))));
}

}  // namespace

b2ChainShape::b2ChainShape()
{
    m_type = e_chain;
    m_radius = b2_polygonRadius;
}

b2ChainShape::~b2ChainShape()
{
    FreeVertices();
}

// Resets the pointer and count as well, so a repeated call does nothing and the shape is a valid
// empty chain in between.
void b2ChainShape::FreeVertices()
{
    if (m_vertices)
        b2Free(m_vertices);
    m_vertices = nullptr;
    m_count = 0;
}

// `vertices` must not point into this chain's own array, which is freed before the copy is made.
void b2ChainShape::CreateChain(const b2Vec2* vertices, int32_t count)
{
    // A second call replaces the first array rather than leaking it.
    FreeVertices();
    m_vertices = allocVertices(count);
    // Keeps the count at 0 whenever there is no array, so loops over m_count never touch a null
    // pointer.
    m_count = m_vertices ? count : 0;
    if (m_vertices)
        std::memcpy(static_cast<void*>(m_vertices), vertices, sizeof(b2Vec2) * static_cast<size_t>(count));
    m_prevVertex.SetZero();
    m_nextVertex.SetZero();
    m_hasPrevVertex = false;
    m_hasNextVertex = false;
}

b2Shape* b2ChainShape::Clone(b2BlockAllocator* allocator) const
{
    void* mem = allocator->Allocate(sizeof(b2ChainShape));
    b2ChainShape* clone = new (mem) b2ChainShape;
    clone->m_radius = m_radius;
    // Gives the clone its own array, since each chain frees its vertices. It also clears the
    // neighbours, so they have to be copied after this call.
    clone->CreateChain(m_vertices, m_count);
    clone->m_prevVertex = m_prevVertex;
    clone->m_nextVertex = m_nextVertex;
    clone->m_hasPrevVertex = m_hasPrevVertex;
    clone->m_hasNextVertex = m_hasNextVertex;
    return clone;
}

void b2ChainShape::Write(b2StateStream* stream) const
{
    stream->WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i)
        stream->WriteVec2(m_vertices[i]);
    stream->WriteBool(m_hasPrevVertex);
    stream->WriteBool(m_hasNextVertex);
}

void b2ChainShape::Read(b2StateStream* stream)
{
    // With 26 bytes left after the count, two are kept for the flags and (26 - 2) / 8 allows at
    // most 3 vertices. The INT32_MAX test keeps the byte size in allocVertices from overflowing.
    const int32_t count = stream->ReadInt32();
    if (stream->HasFailed())
        return;
    // The count must fit the bytes that are left, so a hostile count cannot
    // make us allocate more than the buffer could describe.
    if (count < 0 || count > (stream->GetRemaining() - 2) / kVertexRecordSize ||
        count > INT32_MAX / static_cast<int32_t>(sizeof(b2Vec2)))
    {
        stream->SetFailed();
        return;
    }

    // Everything is read into locals first, so a failed read leaves the current chain as it was.
    b2Vec2* vertices = allocVertices(count);
    for (int32_t i = 0; i < count; ++i)
        vertices[i] = stream->ReadVec2();
    const bool hasPrev = stream->ReadBool();
    const bool hasNext = stream->ReadBool();
    if (stream->HasFailed())
    {
        if (vertices)
            b2Free(vertices);
        return;
    }

    // m_prevVertex and m_nextVertex are not part of the record.
    FreeVertices();
    m_vertices = vertices;
    m_count = count;
    m_hasPrevVertex = hasPrev;
    m_hasNextVertex = hasNext;
}

int32_t b2ChainShape::GetChildCount() const
{
    return m_count - 1;
}

void b2ChainShape::GetChildEdge(b2EdgeShape* edge, int32_t index) const
{
    edge->m_type = e_edge;
    edge->m_radius = m_radius;

    // With four vertices, child 1 takes its neighbours from vertices 0 and 3. Child 0 has nothing
    // before it and uses m_prevVertex; child 2 has nothing after it and uses m_nextVertex.
    edge->m_vertex1 = m_vertices[index];
    edge->m_vertex2 = m_vertices[index + 1];

    if (index > 0)
    {
        edge->m_vertex0 = m_vertices[index - 1];
        edge->m_hasVertex0 = true;
    }
    else
    {
        edge->m_vertex0 = m_prevVertex;
        edge->m_hasVertex0 = m_hasPrevVertex;
    }

    if (index < m_count - 2)
    {
        edge->m_vertex3 = m_vertices[index + 2];
        edge->m_hasVertex3 = true;
    }
    else
    {
        edge->m_vertex3 = m_nextVertex;
        edge->m_hasVertex3 = m_hasNextVertex;
    }
}

bool b2ChainShape::TestPoint(const b2Transform&, const b2Vec2&) const
{
    // A polyline has no interior, so no point is inside it.
    return false;
}

void b2ChainShape::ComputeDistance(const b2Transform& xf, const b2Vec2& p, b2Fixed* distance,
                                   b2Vec2* normal, int32_t childIndex) const
{
    b2EdgeShape edge;
    GetChildEdge(&edge, childIndex);
    edge.ComputeDistance(xf, p, distance, normal, 0);
}

bool b2ChainShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input,
                           const b2Transform& xf, int32_t childIndex) const
{
    b2EdgeShape edge;
    // The two end points are all that the edge's ray cast reads, so neighbours and radius are not
    // filled in.
    edge.m_vertex1 = m_vertices[childIndex];
    edge.m_vertex2 = m_vertices[NextIndex(childIndex)];
    return edge.RayCast(output, input, xf, 0);
}

void b2ChainShape::ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t childIndex) const
{
    const b2Vec2 v1 = b2Mul(xf, m_vertices[childIndex]);
    const b2Vec2 v2 = b2Mul(xf, m_vertices[NextIndex(childIndex)]);
    aabb->lowerBound = b2Min(v1, v2);
    aabb->upperBound = b2Max(v1, v2);
}

void b2ChainShape::ComputeMass(b2MassData* massData, b2Fixed) const
{
    // Chains add no mass or inertia, whatever the density.
    massData->mass = b2Fixed();
    massData->center.SetZero();
    massData->I = b2Fixed();
}

b2Fixed b2ChainShape::ComputeSubmergedArea(const b2Vec2&, b2Fixed, const b2Transform&, b2Vec2*) const
{
    return b2Fixed();
}
