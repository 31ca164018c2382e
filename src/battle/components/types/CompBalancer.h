#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Keeps a body upright or drives a hinge motor towards its owner.
class CompBalancer : public ComponentBlocks<Component, 25, 5, 5> {
public:
    enum Word {
        FLAGS = 0,
        BALANCE_GAIN = 1,
        BALANCE_MAX = 2,
        BALANCE_RESPONSE = 3,
        TARGET_ANGLE = 4,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_BALANCE = 1u << 1;
    static constexpr uint32_t FLAG_RECENT_CONTACT = 1u << 2;
    static constexpr uint32_t FLAG_NO_JOINT = 1u << 3;
    static constexpr uint32_t FLAG_SLOW_ONLY = 1u << 4;
    static constexpr uint32_t FLAG_SKIP_HIGH = 1u << 5;
    static constexpr uint32_t FLAG_GRAVITY = 1u << 6;

    CompBalancer(GameObject* owner, bool withDefaults);
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void tick(Match* match) override;
    void applyValue(int index, int bit) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    void resetData(GameWorld* world) override;
    int32_t targetAngle() const { return m_targetAngle; }
    // A laser turns its balancer towards where it heads (16.16).
    void setTargetAngle(int32_t angle) { m_targetAngle = angle; }
    int32_t contactCount() const { return m_contacts; }
    int32_t countdown() const { return m_countdown; }

    // The angle error of a body at angle theta spinning at omega, wrapped
    // into about [-pi, pi) with unsigned remainders (16.16).
    static int32_t angleError(int32_t theta, int32_t omega, int32_t target, int32_t response);

private:
    int32_t m_contacts = 0;
    int32_t m_countdown = 0;
    int32_t m_targetAngle = 0; // 16.16
};

} // namespace kv
