#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Steers a minion with a force towards its goal.
class CompMinion : public ComponentBlocks<Component, 34, 5, 10> {
public:
    enum Word {
        FLAGS = 0,
        MINION_MODE = 1,
        STEER_FORCE = 2,
        STEER_DAMPING = 3,
        MINION_VALUE_A = 4,
        MINION_VALUE_B = 5,
    };

    CompMinion(GameObject* owner, bool withDefaults);
};

} // namespace kv
