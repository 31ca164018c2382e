#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

class b2Body;

namespace kv {

class Match;

// Holds its owner at a height above the terrain with a damped spring, and
// optionally steers that height along the tower lanes, sinks towards the
// enemy, keeps inside the arena and drops its payload.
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
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    // The level's ground height under the unit (the object update calls it).
    void setLevelHeight(float y);

    // The hover height from the lane blend between the enemy's front lane and
    // the top lane by the distance to the enemy target (16.16).
    static int32_t laneBlend(const Match& match, int otherSide, int32_t x);

private:
    void setHeight(int32_t height);
    void spring(Match& match, b2Body* body);
    void followLanes(Match& match, b2Body* body, int other);
};

} // namespace kv
