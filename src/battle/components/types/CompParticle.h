#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Plays a particle effect at an offset from its owner.
class CompParticle : public ComponentBlocks<Component, 10, 5, 6> {
public:
    enum Word {
        FLAGS = 0,
        EFFECT = 1,
        SCALE = 2,
        OFFSET_X = 3,
        OFFSET_Y = 4,
        OFFSET_Z = 5,
    };

    CompParticle(GameObject* owner, bool withDefaults);
};

} // namespace kv
