/*
 * Declares the weld component, whose spring and anchor settings are words in a saved and a live
 * block.
 */
#pragma once

#include "battle/components/ComponentBlocks.h"
#include "battle/components/JointCommon.h"

#include <cstdint>

namespace kv {

// Welds the two linked bodies, stiff or as a spring.
class CompJointWeld : public ComponentBlocks<JointCommon, 4, 2, 5> {
public:
    // The words index both blocks. The anchor words have no case in applyValue, so a change to
    // them shows after the next createPhysics.
    enum Word {
        FLAGS = 0,
        FREQUENCY = 1,
        DAMPING = 2,
        ANCHOR_X = 3,
        ANCHOR_Y = 4,
    };
    static constexpr uint32_t FLAG_COLLIDE_CONNECTED = 1u << 0;

    CompJointWeld(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    void enable(bool) override {}
    void disable(bool) override {}
    void createPhysics(GameWorld* world) override;
    void applyValue(int index, int bit) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
};

} // namespace kv
