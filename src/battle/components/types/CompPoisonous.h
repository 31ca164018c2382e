#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Hurts every enemy fixture touching an aura around its owner.
class CompPoisonous : public ComponentBlocks<Component, 21, 5, 3> {
public:
    enum Word {
        POISON_FLAGS = 0,
        POISON_DAMAGE = 1,
        POISON_REACH = 2,
    };

    CompPoisonous(GameObject* owner, bool withDefaults);
};

} // namespace kv
