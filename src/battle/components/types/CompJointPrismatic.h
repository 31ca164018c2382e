/*
 * Declares the sliding joint component, with its settings as words and its switches as bits of the
 * first word.
 */
#pragma once

#include "battle/components/AnchoredJoint.h"
#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Lets the linked bodies slide along one axis, with an optional motor and limits.
class CompJointPrismatic : public ComponentBlocks<AnchoredJoint, 6, 2, 5> {
public:
    // The order must match the setDefaults list, and words 1 to 4 are the range that
    // applyJointValues walks.
    enum Word {
        FLAGS = 0,
        LOWER_TRANSLATION = 1,
        UPPER_TRANSLATION = 2,
        MAX_MOTOR_FORCE = 3,
        MOTOR_SPEED = 4,
    };
    static constexpr uint32_t FLAG_COLLIDE_CONNECTED = 1u << 0;
    // The bit positions of the motor and limit flags are repeated as plain numbers in applyValue,
    // so both places must change together.
    static constexpr uint32_t FLAG_MOTOR = 1u << 1;
    static constexpr uint32_t FLAG_LIMIT = 1u << 2;

    CompJointPrismatic(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    void copySavedData(const Component& source) override;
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
