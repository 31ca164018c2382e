#pragma once

#include "battle/components/ComponentBlocks.h"
#include "physics/dynamics/b2WorldCallbacks.h"

#include <cstdint>

class b2Body;

namespace kv {

// Moves its owner in hops towards the enemy: whenever it has touched the
// ground since its last hop and its interval has passed, a velocity change
// towards the enemy side or the nearest enemy unit, optionally harder when
// an obstacle is close ahead. Also the ray-cast callback of that check.
class CompLinearVelocity : public ComponentBlocks<Component, 20, 5, 7, 9>, public b2RayCastCallback {
public:
    enum Word {
        FLAGS = 0,
        STRENGTH = 1,
        INTERVAL = 2,  // live: the age of the next hop
        SELF_DAMAGE = 3,
        HOP_X = 4,
        HOP_Y = 5,
        GROUND_NORMAL_Y = 6,
        GROUND_STATE = 7,
        HEALTH_AT_RESET = 8,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_MANA_PER_HOP = 1u << 1;
    static constexpr uint32_t FLAG_STEER = 1u << 2;
    static constexpr uint32_t FLAG_RAY_CHECK = 1u << 3;
    static constexpr uint32_t FLAG_VELOCITY_TARGET = 1u << 4;
    static constexpr uint32_t NO_GROUND = 1;

    CompLinearVelocity(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    b2Fixed ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, b2Fixed fraction) override;

    // The horizontal velocity change of a hop (steps 5 of the hop): wanted
    // change against the body's current x velocity.
    static int32_t horizontalChange(int32_t wantX, int32_t bodyVx, bool velocityTarget);

private:
    // Ray-cast scratch.
    b2Vec2 m_rayEnd;
    int32_t m_bestFraction = 65536000;
    GameObject* m_hitObject = nullptr;
    b2Body* m_hitBody = nullptr;
};

} // namespace kv
