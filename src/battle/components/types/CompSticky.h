#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>
#include <vector>

class b2Joint;

namespace kv {

// Latches onto what it hits with a joint, holds it and lets go.
class CompSticky : public ComponentBlocks<Component, 15, 3, 5> {
public:
    enum Word {
        FLAGS = 0,
        STICKY_VALUE = 1,
        HOLD_TICKS = 2,
        RELEASE_IMPULSE = 3,
        JOINT_KIND = 4,
    };
    static constexpr uint32_t FLAG_ARMED = 1u << 0;
    static constexpr uint32_t FLAG_UNITS_ONLY = 1u << 1;
    static constexpr uint32_t FLAG_NOT_OWN_SIDE = 1u << 2;
    static constexpr uint32_t FLAG_STAY_ARMED = 1u << 3;
    static constexpr uint32_t FLAG_MANY = 1u << 4;
    static constexpr uint32_t FLAG_DRIVE_SNATCHER = 1u << 5;
    static constexpr uint32_t FLAG_GEOMETRY_ONLY = 1u << 6;
    static constexpr uint32_t FLAG_SENSOR_WHILE_LATCHED = 1u << 7;
    static constexpr uint32_t FLAG_CLEAR_NO_HEALTH_LOSS = 1u << 8;
    static constexpr uint32_t FLAG_LONG_ROPE = 1u << 9;

    CompSticky(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    struct Latch {
        b2Joint* joint;
        GameObject* target;
        int32_t ticks;
    };
    // Lets go of the first jointed latch on the object (a hit it survived
    // shakes it off); the sticky stays unarmed.
    void releaseLatchOn(GameWorld* world, GameObject* object);
    std::vector<Latch>& latches() { return m_latches; }
    const std::vector<Latch>& latches() const { return m_latches; }

private:
    std::vector<Latch> m_latches;
};

} // namespace kv
