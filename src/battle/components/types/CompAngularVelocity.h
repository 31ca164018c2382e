#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

class b2Body;

namespace kv {

// Spins and drives a rolling unit towards the enemy: a spin correction, a
// speed-dependent push, a speed factor that ramps while it drives, and a
// recovery after hard landings.
class CompAngularVelocity : public ComponentBlocks<Component, 13, 5, 7> {
public:
    enum Word {
        DRIVE_FLAGS = 0,
        SPIN_STEP = 1,
        TARGET_SPIN = 2,
        DRIVE_SPEED = 3,
        DRIVE_FORCE = 4,
        BRAKE = 5,
        DRIVE_LIMIT = 6,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_STOP_IN_AIR = 1u << 1;
    static constexpr uint32_t FLAG_UPRIGHT_ONLY = 1u << 2;
    static constexpr uint32_t FLAG_CHASE = 1u << 3;
    static constexpr uint32_t FLAG_REGION_LOCK = 1u << 4;
    static constexpr uint32_t FLAG_KEEP_REGION_LOCK = 1u << 5;
    static constexpr uint32_t FLAG_DRAG = 1u << 6;
    static constexpr uint32_t FLAG_HARD_LANDING = 1u << 7;
    static constexpr uint32_t FLAG_ADAPTIVE_LIMIT = 1u << 8;
    static constexpr uint32_t FLAG_ACCELERATE = 1u << 9;
    static constexpr uint32_t FLAG_DECELERATE = 1u << 10;

    static constexpr int32_t RECOVERY_TICKS = 90;
    static constexpr int32_t MAX_SPEED_FACTOR = 157286;  // 2.4

    CompAngularVelocity(GameObject* owner, bool withDefaults);
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;

    int32_t recoveryTicks() const { return m_recoveryTicks; }
    int32_t speedFactor() const { return m_speedFactor; }

private:
    void setLiveFloat(int index, float value);
    // Steps 8 to 16 of the tick: the push; false when it stops before.
    void drive(Match* match, b2Body* body, int32_t contacts);

    // Both live across resets.
    int32_t m_recoveryTicks = 0;
    int32_t m_speedFactor = MAX_SPEED_FACTOR;
};

} // namespace kv
