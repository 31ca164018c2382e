#pragma once

#include "physics/dynamics/b2Explosion.h"

class b2Body;

namespace kv {

class GameObject;

// Turns the impulses of a fighter's hit blast into pushes along the
// attacker's facing, scaled by its level advantage over each victim and
// capped per body, applied as a force for one tick. Lives on the stack for
// one blast; nothing it points at is owned.
class FightShockWaveListener : public b2Explosion::Listener {
public:
    ~FightShockWaveListener() override;
    void ReportImpulse(b2Fixture* fixture, b2Fixed& magnitude, b2Vec2& impulse, b2Vec2& point) override;

    b2Fixed direction = b2_fixedOne;  // -1.0 when the attacker faces -x
    b2Fixed impulseLimit;
    b2Body* excludedBody = nullptr;   // the attacker's body, never pushed
    GameObject* source = nullptr;     // the attacker
};

} // namespace kv
