#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// A flying laser that seeks a carrier, docks and fires bolts along its axis. Files carry ten
// words; the tenth is kept but read by nothing.
class CompLaser : public ComponentBlocks<Component, 32, 5, 10> {
public:
    enum Word {
        LASER_FLAGS = 0,
        LASER_INT = 1,
        APPROACH_SPEED = 2,
        VELOCITY_DAMPING = 3,
    };

    CompLaser(GameObject* owner, bool withDefaults);
    GameObject* target() const { return m_target; }

private:
    GameObject* m_target = nullptr;
};

} // namespace kv
