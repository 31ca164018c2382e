#pragma once

#include "physics/dynamics/b2Explosion.h"

#include <cstdint>
#include <set>

class b2Body;

namespace kv {

class GameObject;
class GameWorld;
class WorldMatch;

// Turns the impulses of a radial blast into pushes, area damage or a
// slippery state on the objects it reaches. Lives on the stack of the code
// that sets off the blast.
class ExplosionListener : public b2Explosion::Listener {
public:
    static constexpr int MODE_SLIPPERY = 1;

    ~ExplosionListener() override;
    void ReportImpulse(b2Fixture* fixture, b2Fixed& magnitude, b2Vec2& impulse, b2Vec2& point) override;

    // Ticks of the slippery state a blast of that unit type and level gives.
    static int32_t slipperyTicks(int32_t unitType, int32_t level);

    WorldMatch* match = nullptr;
    GameWorld* world = nullptr;
    b2Fixed maxImpulse;
    b2Body* body = nullptr;          // the exploding body, which the blast ignores
    GameObject* exploder = nullptr;  // its side, unit type and level decide damage and durations
    int32_t mode = 0;
    uint8_t noDamage = 0;
    uint8_t skipNeutral = 0;
    // Root objects already damaged: joined pieces take area damage once.
    std::set<GameObject*> hitSet;
};

} // namespace kv
