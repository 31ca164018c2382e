#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// A pickup granting a battle item to the side that touches it first.
class CompCollectable : public ComponentBlocks<Component, 11, 3, 2> {
public:
    enum Word {
        FLAGS = 0,
        ITEM = 1,
    };
    static constexpr uint32_t FLAG_ARMED = 1u << 0;

    CompCollectable(GameObject* owner, bool withDefaults);
};

} // namespace kv
