/*
 * Copies a contact's geometry by value, so the world manifold can be worked out after the step,
 * when the contact may have changed or gone. Swapping sides works before and after that
 * calculation.
 */
#include "battle/world/ContactEvent.h"

#include "physics/collision/shapes/b2Shape.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/contacts/b2Contact.h"

namespace kv {

void ContactEvent::keep(const b2Contact& contact)
{
    const b2Fixture* a = contact.GetFixtureA();
    const b2Fixture* b = contact.GetFixtureB();
    m_manifold = *contact.GetManifold();
    m_transformA = a->GetBody()->GetTransform();
    m_transformB = b->GetBody()->GetTransform();
    m_radiusA = a->GetShape()->m_radius;
    m_radiusB = b->GetShape()->m_radius;
    m_reversed = false;
    m_kept = true;
}

void ContactEvent::settleWorldManifold() const
{
    // As b2Contact::GetWorldManifold() made it when the event was kept.
    m_worldManifold.Initialize(&m_manifold, m_transformA, m_radiusA, m_transformB, m_radiusB);
    // The transforms and radii keep the recorded order, which the local manifold depends on; only
    // the normal shows the swap.
    if (m_reversed) {
        m_worldManifold.normal = -m_worldManifold.normal;
    }
    m_kept = false;
}

void ContactEvent::swapSides()
{
    b2Fixture* swap = fixtureA;
    fixtureA = fixtureB;
    fixtureB = swap;
    if (m_kept) {
        // Two swaps before the first read cancel out.
        m_reversed = !m_reversed;
    } else {
        m_worldManifold.normal = -m_worldManifold.normal;
    }
}

} // namespace kv
