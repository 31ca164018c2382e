#pragma once

#include "physics/collision/b2Collision.h"

#include <cstdint>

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
    b2WorldManifold worldManifold;
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
};

} // namespace kv
