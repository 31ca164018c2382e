#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Spins, swings, hops or pulses its owner's picture on a running clock.
// Nothing it computes reaches the simulation, but its clock, its pause and
// the hop's place are in the snapshot: those draw keyed values, never the
// drawing's table, so a drawn client stores what a headless server does.
class CompAnimSimple : public ComponentBlocks<Component, 12, 6, 7> {
public:
    enum Word {
        FLAGS = 0,
        ANIM_TIME = 1,
        ANIM_SPEED = 2,
        RATE_A = 3,
        RATE_B = 4,
        RATE_C = 5,
        ANIM_AMOUNT = 6,
    };
    static constexpr uint32_t FLAG_SPIN_X = 1u << 1;
    static constexpr uint32_t FLAG_SPIN_Y = 1u << 2;
    static constexpr uint32_t FLAG_SPIN_Z = 1u << 3;
    static constexpr uint32_t FLAG_SWING_X = 1u << 4;
    static constexpr uint32_t FLAG_SWING_Y = 1u << 5;
    static constexpr uint32_t FLAG_SWING_Z = 1u << 6;
    static constexpr uint32_t FLAG_HOP = 1u << 7;
    static constexpr uint32_t FLAG_PULSE = 1u << 8;

    CompAnimSimple(GameObject* owner, bool withDefaults);
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    // Row-major 4×4, multiplied into the owner's render matrix.
    const float* matrix() const { return m_matrix; }
    const float* values() const { return m_values; }
    // The colour the drawing multiplies in, all four channels alike (a menu
    // scene's glow strength); battles never set it.
    void setColourScale(float value);
    float colourScale() const { return m_values[0]; }

private:
    void rotate(int axis, float angle);

    float m_matrix[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                          0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    // The fourth holds the last pulse value.
    float m_values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool m_toggle = false;
};

} // namespace kv
