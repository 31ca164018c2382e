#pragma once

#include "battle/components/ComponentBlocks.h"
#include "battle/components/UnitTracker.h"

#include <cstdint>

namespace kv {

// Steers its owner towards an enemy, a lane or the enemy key object.
class CompHomingLinear : public ComponentBlocks<Component, 16, 5, 3>, public UnitTracker {
public:
    enum Word {
        FLAGS = 0,
        HOMING_SPEED = 1,
        HOMING_DAMPING = 2,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_AHEAD_ONLY = 1u << 1;
    static constexpr uint32_t FLAG_NO_SEARCH = 1u << 2;
    static constexpr uint32_t FLAG_KEY_OBJECT = 1u << 3;
    static constexpr uint32_t FLAG_NO_HORIZONTAL = 1u << 4;
    static constexpr uint32_t FLAG_NO_VERTICAL = 1u << 5;
    static constexpr uint32_t FLAG_LEAD = 1u << 6;
    static constexpr uint32_t FLAG_BOOST = 1u << 8;
    static constexpr uint32_t FLAG_ONLY_TOUCHING = 1u << 9;
    static constexpr uint32_t FLAG_WANDER = 1u << 11;
    static constexpr uint32_t FLAG_TRACKING = 1u << 12;

    CompHomingLinear(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    void onUnitRemoved(GameObject* unit) override;
    GameObject* target() const { return m_target; }
    void setTarget(GameObject* target) { m_target = target; }

private:
    int32_t m_reserved = 0;
    GameObject* m_target = nullptr;
};

} // namespace kv
