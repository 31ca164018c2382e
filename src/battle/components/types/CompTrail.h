#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// A fading ribbon behind its owner, or its weapon swing.
class CompTrail : public ComponentBlocks<Component, 37, 5, 5> {
public:
    enum Word {
        FLAGS = 0,
        TRAIL_VALUE = 1,
        TRAIL_WIDTH = 2,
        FADE_RATE = 3,
        TRAIL_PARAM = 4,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_SWING = 1u << 1;

    CompTrail(GameObject* owner, bool withDefaults);
};

} // namespace kv
