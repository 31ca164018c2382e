#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Wears its owner down by impacts over a threshold of ticks.
class CompCriticalDamage : public ComponentBlocks<Component, 18, 5, 2, 5> {
public:
    enum Word {
        FLAGS = 0,
        THRESHOLD = 1,
        COUNTER = 2,
        LATCHED = 3,
        HIT = 4,
    };

    CompCriticalDamage(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
};

} // namespace kv
