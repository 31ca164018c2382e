#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Raises or lowers its owner once over a set time.
class CompMover : public ComponentBlocks<Component, 23, 5, 5> {
public:
    enum Word {
        MOVER_FLAGS = 0,
        UNUSED1 = 1,
        MOVE_DURATION = 2,
        UNUSED3 = 3,
        MOVE_DISTANCE = 4,
    };

    CompMover(GameObject* owner, bool withDefaults);
    int32_t moveElapsed() const { return m_moveElapsed; }

private:
    // Counts from construction: the move runs once per object.
    int32_t m_moveElapsed = 0;
};

} // namespace kv
