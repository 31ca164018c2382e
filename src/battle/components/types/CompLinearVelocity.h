#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Moves its owner in hops towards the enemy.
class CompLinearVelocity : public ComponentBlocks<Component, 20, 5, 7, 9> {
public:
    enum Word {
        FLAGS = 0,
        STRENGTH = 1,
        INTERVAL = 2,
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

    CompLinearVelocity(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
};

} // namespace kv
