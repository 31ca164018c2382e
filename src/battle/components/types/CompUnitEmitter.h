#pragma once

#include "battle/components/ComponentBlocks.h"
#include "battle/components/UnitTracker.h"

#include <cstdint>

namespace kv {

// Spawns units from its owner, periodically or as a spray, optionally aimed at a tracked target.
class CompUnitEmitter : public ComponentBlocks<Component, 14, 5, 15>, public UnitTracker {
public:
    enum Word {
        EMIT_FLAGS = 0,
        EMIT_MODE = 1,
        UNIT_INDEX = 2,
        UNIT_COUNT = 3,
        LAUNCH_SPEED = 4,
        EMIT_ANGLE = 5,
        SPAWN_DISTANCE = 6,
        SPREAD_ANGLE = 7,
        EMIT_INTERVAL = 8,
        TARGET_RANGE = 9,
        RECOIL_IMPULSE = 10,
        MAX_EMITS = 11,
        MIN_TARGET_DISTANCE = 12,
        MAX_TARGET_SPEED = 13,
        EMIT_EFFECT = 14,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_TRACK = 1u << 1;
    static constexpr uint32_t FLAG_AHEAD_ONLY = 1u << 2;
    static constexpr uint32_t FLAG_INHERIT_MOTION = 1u << 3;
    static constexpr uint32_t FLAG_BALLISTIC = 1u << 4;
    static constexpr uint32_t FLAG_RELATIVE = 1u << 5;
    static constexpr uint32_t FLAG_TURRET = 1u << 6;
    static constexpr uint32_t FLAG_LEAD = 1u << 7;
    static constexpr uint32_t FLAG_RECOIL_TO_ANIMATION = 1u << 8;
    static constexpr uint32_t FLAG_JOIN_GROUP = 1u << 9;
    static constexpr uint32_t FLAG_STAGGER_DAMAGE = 1u << 10;

    CompUnitEmitter(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    void onUnitRemoved(GameObject* unit) override;
    GameObject* target() const { return m_target; }
    float aimAngle() const { return m_aimAngle; }

private:
    int32_t m_emitCounter = 0;
    float m_emitted = 0.0f;
    float m_aimAngle = 3.14159265f;
    GameObject* m_target = nullptr;
    int32_t m_targetSpeedX = 0;
};

} // namespace kv
