/*
 * Declares the arrow's authored words, its run-time words and the contact, tick and state hooks
 * that use them.
 */
#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Turns a projectile along its flight and sticks it into what it hits.
class CompArrow : public ComponentBlocks<Component, 29, 5, 4, 6> {
public:
    enum Word {
        FLAGS = 0,
        STICK_SECONDS = 1,
        ROLL_AMPLITUDE = 2,
        MIN_SQUARENESS = 3,
        // Seconds as raw 16.16 bits, unlike the float words above, so it must not be read with
        // liveValue.
        STUCK_TIME = 4,
        STUCK = 5,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_SNAP_ANGLE = 1u << 1;
    static constexpr uint32_t FLAG_NO_ROLL = 1u << 2;
    static constexpr int SOUND_HIT = 95;

    CompArrow(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;

    // Reached from onContact when MIN_SQUARENESS is 0, and from tick for objects the arrow is
    // welded to.
    void hitObject(Match* match, GameObject* target);
};

} // namespace kv
