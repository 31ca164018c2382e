/*
 * Declares the component that turns a sticky's latch into hovering and sideways pull, with its
 * tunable words, flags and the one running value it adds to them.
 */
#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Carries what its sticky holds: hovers and pulls it towards the enemy.
class CompSnatcher : public ComponentBlocks<Component, 36, 5, 9> {
public:
    enum Word {
        // CompSticky sets FLAG_ENABLED through word index 0, so the flags must stay the first
        // word.
        FLAGS = 0,
        HOVER_DAMPING = 1,
        HOVER_MAX_FORCE = 2,
        HOVER_GAIN = 3,
        // writeState and readState loop from HOVER_DAMPING to PULL_SPEED, so these words must stay
        // contiguous.
        PULL_GROWTH = 4,
        PULL_DECAY = 5,
        PULL_FLOOR = 6,
        PULL_FORCE = 7,
        PULL_SPEED = 8,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_SPEED_LIMIT = 1u << 1;
    static constexpr int32_t SPEED_LIMIT = 81920;       // 1.25
    static constexpr int32_t SPEED_MIN_FACTOR = 64880;  // 0.98999

    CompSnatcher(GameObject* owner, bool withDefaults);
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    int32_t pull() const { return m_pull; }

private:
    // Kept across resets.
    int32_t m_pull = 0;
};

} // namespace kv
