#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Holds its owner at a height above the terrain with a damped spring.
class CompHover : public ComponentBlocks<Component, 17, 5, 5, 6> {
public:
    enum Word {
        FLAGS = 0,
        HEIGHT = 1,
        SPRING = 2,
        DAMPING = 3,
        MAX_FORCE = 4,
        RAMP = 5,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_FOLLOW_LANES = 1u << 1;
    static constexpr uint32_t FLAG_LANE_HEIGHT = 1u << 2;
    static constexpr uint32_t FLAG_SECOND_LANE_FLOOR = 1u << 3;
    static constexpr uint32_t FLAG_THIRD_LANE_FAR = 1u << 4;
    static constexpr uint32_t FLAG_DROP_NEAR_TARGET = 1u << 5;
    static constexpr uint32_t FLAG_FIXED_HEIGHT = 1u << 6;
    static constexpr uint32_t FLAG_DROP_OVER_ENEMY = 1u << 7;
    static constexpr uint32_t FLAG_SINK = 1u << 8;
    static constexpr uint32_t FLAG_SPEED_CAP = 1u << 9;
    static constexpr uint32_t FLAG_STAY_IN_ARENA = 1u << 10;
    static constexpr uint32_t FLAG_PUSH = 1u << 11;

    CompHover(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
};

} // namespace kv
