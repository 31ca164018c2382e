/*
 * Builds and evaluates contacts between one child edge of a chain and a polygon. Create and
 * Destroy are the pair that b2Contact registers for these two shape types, so fixture A is the
 * chain and fixture B the polygon, and the casts in Evaluate rely on that order.
 */
#include "physics/dynamics/contacts/b2ChainAndPolygonContact.h"

#include "physics/common/b2BlockAllocator.h"
#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/dynamics/b2Fixture.h"

#include <new>

static_assert(sizeof(b2ChainAndPolygonContact) == sizeof(b2Contact), "contact classes share one block size");

b2Contact* b2ChainAndPolygonContact::Create(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB,
                             b2BlockAllocator* allocator)
{
    void* mem = allocator->Allocate(sizeof(b2ChainAndPolygonContact));
    return new (mem) b2ChainAndPolygonContact(fixtureA, indexA, fixtureB, indexB);
}

void b2ChainAndPolygonContact::Destroy(b2Contact* contact, b2BlockAllocator* allocator)
{
    DestroyBlock(contact, allocator);
}

b2ChainAndPolygonContact::b2ChainAndPolygonContact(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB,
        int32_t indexB)
    : b2Contact(fixtureA, indexA, fixtureB, indexB)
{
}

void b2ChainAndPolygonContact::Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB)
{
    const b2ChainShape* chain = static_cast<const b2ChainShape*>(m_fixtureA->GetShape());
    b2EdgeShape edge;
    // The collide routine takes a single edge, so the child picked by m_indexA is unpacked into a
    // temporary; it stays in the chain's local frame, hence xfA.
    chain->GetChildEdge(&edge, m_indexA);
    b2CollideEdgeAndPolygon(manifold, &edge, xfA,
        static_cast<const b2PolygonShape*>(m_fixtureB->GetShape()), xfB);
}
