/*
 * Handles the contact between a polygon on fixture A and a circle on fixture B, from construction
 * in allocator memory through manifold computation to release of the block.
 */
#include "physics/dynamics/contacts/b2PolygonAndCircleContact.h"

#include "physics/common/b2BlockAllocator.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/dynamics/b2Fixture.h"

#include <new>

static_assert(sizeof(b2PolygonAndCircleContact) == sizeof(b2Contact), "contact classes share one block size");

b2Contact* b2PolygonAndCircleContact::Create(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB,
                             b2BlockAllocator* allocator)
{
    void* mem = allocator->Allocate(sizeof(b2PolygonAndCircleContact));
    // Placement new runs the constructor in the allocator's block, so the object must end through
    // Destroy with the same allocator, not through delete.
    return new (mem) b2PolygonAndCircleContact(fixtureA, indexA, fixtureB, indexB);
}

void b2PolygonAndCircleContact::Destroy(b2Contact* contact, b2BlockAllocator* allocator)
{
    DestroyBlock(contact, allocator);
}

b2PolygonAndCircleContact::b2PolygonAndCircleContact(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB,
        int32_t indexB)
    : b2Contact(fixtureA, indexA, fixtureB, indexB)
{
}

void b2PolygonAndCircleContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    // Nothing checks the shape types here: a circle on fixture A would be read as a polygon.
    b2CollidePolygonAndCircle(manifold, static_cast<const b2PolygonShape*>(m_fixtureA->GetShape()), xfA,
                              static_cast<const b2CircleShape*>(m_fixtureB->GetShape()), xfB);
}
