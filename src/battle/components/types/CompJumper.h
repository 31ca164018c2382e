/*
 * Declares the jumping component: three tunable words, plus a touching flag and a cooldown that
 * tick uses to decide when to leap.
 */
#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Leaps at the nearest enemy while touching something.
class CompJumper : public ComponentBlocks<Component, 26, 3, 4> {
public:
    enum Word {
        FLAGS = 0,
        JUMP_SPEED = 1,
        JUMP_RANGE = 2,
        JUMP_COOLDOWN = 3,
    };

    CompJumper(GameObject* owner, bool withDefaults);
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    void resetData(GameWorld* world) override;
    void copySavedData(const Component& source) override;
    int32_t cooldown() const { return m_cooldown; }
    bool touching() const { return m_touching; }

private:
    // Set by solid contacts, and kept after one ends while the body still has a joint.
    bool m_touching = false;
    // Ticks left before the next jump may be tried; part of the streamed state.
    int32_t m_cooldown = 60;
};

} // namespace kv
