#pragma once

#include "physics/collision/b2Collision.h"
#include "physics/common/b2Math.h"

#include <cstdint>

class b2Contact;
class b2Fixture;

namespace kv {

class GameObject;

// One contact change of a physics step, held until the step is over and
// then handed to the objects on both sides.
struct ContactEvent {
    static constexpr uint8_t BEGIN = 0;
    static constexpr uint8_t END = 1;
    static constexpr uint8_t IMPACT = 2;

    GameObject* objectA = nullptr;
    GameObject* objectB = nullptr;
    b2Fixed normalImpulse[2];
    int32_t pointCount = 0;  // points with impulses; 0 without
    uint8_t kind = BEGIN;
    uint8_t sensor = 0;
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;

    // World normal (from A to B), points and separations. An event kept
    // from a contact works them out at the first read, from the contact's
    // manifold and the bodies' transforms as they were when it was kept:
    // most events are never asked.
    const b2WorldManifold& worldManifold() const
    {
        if (m_kept) {
            settleWorldManifold();
        }
        return m_worldManifold;
    }
    // The world manifold to fill in by hand (nothing is worked out later).
    b2WorldManifold& setWorldManifold()
    {
        m_kept = false;
        return m_worldManifold;
    }
    // Keeps what the contact's world manifold is made from now.
    void keep(const b2Contact& contact);
    // The event as the other side sees it: fixtures swapped, normal reversed.
    void swapSides();

private:
    void settleWorldManifold() const;

    mutable b2WorldManifold m_worldManifold;
    mutable bool m_kept = false;
    bool m_reversed = false;
    b2Fixed m_radiusA;
    b2Fixed m_radiusB;
    b2Transform m_transformA;
    b2Transform m_transformB;
    b2Manifold m_manifold;
};

} // namespace kv
