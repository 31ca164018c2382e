#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Keeps a chest inside the arena and bounces it on request.
class CompChest : public ComponentBlocks<Component, 28, 5, 3> {
public:
    enum Word {
        FLAGS = 0,
        CHEST_VALUE = 1,
        BOUNCE_IMPULSE = 2,
    };

    CompChest(GameObject* owner, bool withDefaults);
};

} // namespace kv
