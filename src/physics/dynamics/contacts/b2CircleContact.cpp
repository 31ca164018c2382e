/*
 * Collides two circles and manages the memory of such contacts: Create constructs one in a block
 * from the allocator, Destroy gives it back through DestroyBlock. Both fixtures have the same
 * shape type, so b2Contact never needs to swap them.
 */
#include "physics/dynamics/contacts/b2CircleContact.h"

#include "physics/common/b2BlockAllocator.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/dynamics/b2Fixture.h"

#include <new>

// DestroyBlock frees sizeof(b2CircleContact) bytes whichever class the contact has, so equal sizes
// keep Allocate and Free in agreement.
static_assert(sizeof(b2CircleContact) == sizeof(b2Contact), "contact classes share one block size");

b2Contact* b2CircleContact::Create(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB,
                             b2BlockAllocator* allocator)
{
    void* mem = allocator->Allocate(sizeof(b2CircleContact));
    return new (mem) b2CircleContact(fixtureA, indexA, fixtureB, indexB);
}

void b2CircleContact::Destroy(b2Contact* contact, b2BlockAllocator* allocator)
{
    DestroyBlock(contact, allocator);
}

b2CircleContact::b2CircleContact(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB,
        int32_t indexB)
    : b2Contact(fixtureA, indexA, fixtureB, indexB)
{
}

void b2CircleContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    b2CollideCircles(manifold, static_cast<const b2CircleShape*>(m_fixtureA->GetShape()), xfA,
                     static_cast<const b2CircleShape*>(m_fixtureB->GetShape()), xfB);
}
