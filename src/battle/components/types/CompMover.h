#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Raises or lowers its owner once over a set time along a sine ease, then holds it.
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
    void tick(Match* match) override;
    int32_t moveElapsed() const { return m_moveElapsed; }
    // Restored from an extended snapshot: the elapsed time is not in the
    // record the component writes, and without it a restore would replay the move.
    void setMoveElapsed(int32_t elapsed) { m_moveElapsed = elapsed; }

private:
    // Counts from construction, kept by resets: the move runs once per object.
    int32_t m_moveElapsed = 0;
};

} // namespace kv
