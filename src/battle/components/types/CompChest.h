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
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;

    // The next tick gives the body an upward kick of BounceImpulse.
    void requestBounce() { m_bounceRequested = true; }
    int32_t bounceCountdown() const { return m_bounceCountdown; }

private:
    int32_t m_counter = 0;  // restored and written; nothing in the battle changes it
    bool m_bounceRequested = false;
    int32_t m_bounceCountdown = 0;
};

} // namespace kv
