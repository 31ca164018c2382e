/*
 * Handles the contact between two polygon fixtures, taking its memory from a block allocator and
 * leaving the manifold computation to b2CollidePolygons.
 */
#include "physics/dynamics/contacts/b2PolygonContact.h"

#include "physics/common/b2BlockAllocator.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/b2Fixture.h"

#include <new>

static_assert(sizeof(b2PolygonContact) == sizeof(b2Contact), "contact classes share one block size");

b2Contact* b2PolygonContact::Create(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB,
                             b2BlockAllocator* allocator)
{
    void* mem = allocator->Allocate(sizeof(b2PolygonContact));
    return new (mem) b2PolygonContact(fixtureA, indexA, fixtureB, indexB);
}

// Takes the base pointer, and must get the allocator that Create used, since the block returns
// there.
void b2PolygonContact::Destroy(b2Contact* contact, b2BlockAllocator* allocator)
{
    DestroyBlock(contact, allocator);
}

b2PolygonContact::b2PolygonContact(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB,
        int32_t indexB)
    : b2Contact(fixtureA, indexA, fixtureB, indexB)
{
}

void b2PolygonContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    // Both shapes are polygons, so the casts hold for either fixture order, but each shape must
    // stay paired with its own transform.
    b2CollidePolygons(manifold, static_cast<const b2PolygonShape*>(m_fixtureA->GetShape()), xfA,
                      static_cast<const b2PolygonShape*>(m_fixtureB->GetShape()), xfB);
}
