#pragma once

#include "battle/components/ComponentBlocks.h"
#include "battle/components/JointCommon.h"

#include <cstdint>

namespace kv {

// A hinge between the two linked bodies, with an optional motor and angle limits.
class CompJointRevolute : public ComponentBlocks<JointCommon, 3, 2, 8> {
public:
    enum Word {
        FLAGS = 0,
        MOTOR_SPEED = 1,
        MAX_MOTOR_TORQUE = 2,
        LOWER_ANGLE = 3,
        UPPER_ANGLE = 4,
        ANCHOR_OFFSET_X = 5,
        ANCHOR_OFFSET_Y = 6,
        INITIAL_ANGLE = 7,
    };
    static constexpr uint32_t FLAG_COLLIDE_CONNECTED = 1u << 0;
    static constexpr uint32_t FLAG_MOTOR = 1u << 1;
    static constexpr uint32_t FLAG_LIMIT = 1u << 2;
    static constexpr uint32_t FLAG_BREAK_ON_ENEMY_TOUCH = 1u << 3;

    CompJointRevolute(GameObject* owner, bool withDefaults);
    // Builds the hinge at the owner's initial position plus the anchor
    // offset; in a loaded world body B is first turned by InitialAngle.
    void createPhysics(GameWorld* world) override;
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void applyValue(int index, int bit) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    void resetData(GameWorld* world) override;
};

} // namespace kv
