/*
 * Declares a component that keeps its tuning, counters and impact data in one array of 32-bit
 * words, beside a few flag and state masks. Contacts arrive through onContact and time through
 * tick, while the private helpers split the contact work into filtering, bounce counting, direct
 * pushes and feedback. The flags word chooses among these behaviours, so they share state through
 * m_live more than through fields.
 */
#pragma once

#include "battle/components/ComponentBlocks.h"
#include "battle/components/SignalSender.h"
#include "physics/common/b2Math.h"

#include <cstdint>

namespace kv {

// Blows up after the impacts its flags select, pushing and damaging what is near.
class CompExplosive : public ComponentBlocks<Component, 9, 3, 8, 14>, public SignalSender {
public:
    // These are indices into m_live, so renumbering one moves its data.
    enum Word {
        FLAGS = 0,
        RADIUS = 1,
        FORCE = 2,
        MAX_IMPULSE = 3,
        BOUNCES = 4,
        ARM_DELAY = 5,
        MODE = 6,
        EFFECT_KIND = 7,
        HEALTH_AT_RESET = 8,
        FUSE = 9,
        IMPACT_COUNT = 10,
        IMPACT_TICK = 11,
        IMPACT_X = 12,
        IMPACT_Y = 13,
    };
    static constexpr uint32_t FLAG_ARMED = 1u << 0;
    static constexpr uint32_t FLAG_OBJECTS_ONLY = 1u << 1;
    static constexpr uint32_t FLAG_NOT_OWN_SIDE = 1u << 2;
    static constexpr uint32_t FLAG_TERRAIN_ONLY = 1u << 3;
    static constexpr uint32_t FLAG_IGNORE_KIN = 1u << 4;
    static constexpr uint32_t FLAG_ARM_WITHOUT_JOINTS = 1u << 6;
    static constexpr uint32_t FLAG_NOT_LEVEL_SIDE = 1u << 7;
    static constexpr uint32_t FLAG_ENEMY_SENSORS = 1u << 8;
    static constexpr uint32_t FLAG_NO_LATCH_FEEDBACK = 1u << 9;
    static constexpr uint32_t FLAG_IGNORE_HEAVY = 1u << 10;
    static constexpr uint32_t FLAG_REMEMBER_IMPACT = 1u << 11;

    // Object state bits it uses.
    static constexpr uint16_t STATE_LATCH_PENDING = 0x8;
    static constexpr uint16_t STATE_VISUAL_CHANGED = 0x200;
    // This is bit 24, so it needs a 32-bit word, whereas the two STATE_ masks fit in 16 bits.
    static constexpr uint32_t OBJECT_ARMED_MINE = 0x1000000;

    CompExplosive(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    // Words 6 and on are integers: a value set there is truncated, not stored as float bits.
    void setValue(int index, float value) override;
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;

    b2Vec2 getExplosionCentre(Match* match) const;
    void explode(Match* match, const b2Vec2& point, bool remove);

private:
    // Reinterprets the word without converting it: -1 is stored as 0xFFFFFFFF and reads back as
    // -1, but a word holding the float 1.0 would read as 1065353216.
    int32_t liveInt(int word) const { return static_cast<int32_t>(m_live[word]); }
    void setLiveInt(int word, int32_t v) { m_live[word] = static_cast<uint32_t>(v); }
    // True when the impact only counted a bounce.
    bool countBounce();
    void latchFeedback(Match* match);
    void pushDirectly(GameObject* other, const ContactEvent& event);
    bool passesFilters(GameObject* other, const ContactEvent& event) const;

    // Null from construction until it is assigned, so a use must allow for that.
    Match* m_match = nullptr;
};

} // namespace kv
