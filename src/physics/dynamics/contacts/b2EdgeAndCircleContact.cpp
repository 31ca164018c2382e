/*
 * Handles the contact between an edge on fixture A and a circle on fixture B: Create builds the
 * object in allocator memory, Evaluate fills the manifold, and Destroy gives the block back.
 */
#include "physics/dynamics/contacts/b2EdgeAndCircleContact.h"

#include "physics/common/b2BlockAllocator.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/dynamics/b2Fixture.h"

#include <new>

// A field that made this class larger than b2Contact would stop the build here.
static_assert(sizeof(b2EdgeAndCircleContact) == sizeof(b2Contact), "contact classes share one block size");

b2Contact* b2EdgeAndCircleContact::Create(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB,
                             b2BlockAllocator* allocator)
{
    void* mem = allocator->Allocate(sizeof(b2EdgeAndCircleContact));
    return new (mem) b2EdgeAndCircleContact(fixtureA, indexA, fixtureB, indexB);
}

void b2EdgeAndCircleContact::Destroy(b2Contact* contact, b2BlockAllocator* allocator)
{
    DestroyBlock(contact, allocator);
}

b2EdgeAndCircleContact::b2EdgeAndCircleContact(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB,
        int32_t indexB)
    : b2Contact(fixtureA, indexA, fixtureB, indexB)
{
}

void b2EdgeAndCircleContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    // The casts are unchecked, so fixture A must hold the edge and fixture B the circle, each
    // passed with its own transform.
    b2CollideEdgeAndCircle(manifold, static_cast<const b2EdgeShape*>(m_fixtureA->GetShape()), xfA,
                           static_cast<const b2CircleShape*>(m_fixtureB->GetShape()), xfB);
}
