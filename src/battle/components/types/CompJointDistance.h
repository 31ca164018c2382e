/*
 * Declares the distance joint component, whose settings are words in a saved and a live block.
 */
#pragma once

#include "battle/components/AnchoredJoint.h"
#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Keeps the two linked bodies at their distance, rigid or as a spring.
class CompJointDistance : public ComponentBlocks<AnchoredJoint, 5, 2, 5> {
public:
    // These are indexes into both blocks. The order must match the setDefaults list in the
    // constructor, and the spring words must stay at 1 and 2 for applyJointValues.
    enum Word {
        FLAGS = 0,
        SPRING_FREQUENCY = 1,
        SPRING_DAMPING = 2,
        ANCHOR_OFFSET_X = 3,
        ANCHOR_OFFSET_Y = 4,
    };
    static constexpr uint32_t FLAG_COLLIDE_CONNECTED = 1u << 0;

    CompJointDistance(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    void copySavedData(const Component& source) override;
    // Switching the component on or off leaves the joint as it is.
    void enable(bool) override {}
    void disable(bool) override {}
    void createPhysics(GameWorld* world) override;
    void applyValue(int index, int bit) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;

private:
    void applyJointValues();
};

} // namespace kv
