#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>
#include <set>

namespace kv {

// Strikes around its owner: shock waves and swings.
class CompFighter : public ComponentBlocks<Component, 33, 5, 6> {
public:
    enum Word {
        FIGHT_FLAGS = 0,
        STRIKE_OFFSET_X = 1,
        STRIKE_OFFSET_Y = 2,
        STRIKE_RADIUS = 3,
        STRIKE_STRENGTH = 4,
        SHOCK_VALUE = 5,
    };
    static constexpr uint32_t FLAG_SHOCK_WAVE = 1u << 1;
    static constexpr uint32_t FLAG_SWING = 1u << 2;
    static constexpr uint32_t FLAG_REPORT_CENTRE = 1u << 3;
    static constexpr uint32_t FLAG_DETONATE = 1u << 4;

    CompFighter(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    // The sweep of a swing: from behind the unit to in front of it over 16
    // ticks after a wind-up of 25, pushing and damaging each object once.
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    const std::set<int16_t>& hitIds() const { return m_hitIds; }
    int32_t swinging() const { return m_swinging; }
    int32_t swingPhase() const { return m_swingPhase; }
    // The melee attack queue starts the swing when it queues an attack for
    // the owner and stops it when the attack is called off.
    void startSwing();
    void stopSwing();

private:
    int32_t m_swinging = 0;
    int32_t m_swingPhase = 0;
    // Kept across resets: a reset ends the swing only.
    std::set<int16_t> m_hitIds;
};

} // namespace kv
