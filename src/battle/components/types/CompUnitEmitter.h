#pragma once

#include "battle/components/ComponentBlocks.h"
#include "battle/components/UnitTracker.h"

#include <cstdint>

class b2Body;

namespace kv {

// Spawns units from its owner, periodically or as a spray, optionally aimed
// at a tracked target: straight along an angle, fanned, or on a ballistic
// arc that leads a moving target. Every unit comes from the match's unit
// layer like any other.
class CompUnitEmitter : public ComponentBlocks<Component, 14, 5, 15>, public UnitTracker {
public:
    enum Word {
        EMIT_FLAGS = 0,
        EMIT_MODE = 1,
        UNIT_INDEX = 2,
        UNIT_COUNT = 3,
        LAUNCH_SPEED = 4,
        EMIT_ANGLE = 5,
        SPAWN_DISTANCE = 6,
        SPREAD_ANGLE = 7,
        EMIT_INTERVAL = 8,
        TARGET_RANGE = 9,
        RECOIL_IMPULSE = 10,
        MAX_EMITS = 11,
        MIN_TARGET_DISTANCE = 12,
        MAX_TARGET_SPEED = 13,
        EMIT_EFFECT = 14,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_TRACK = 1u << 1;
    static constexpr uint32_t FLAG_AHEAD_ONLY = 1u << 2;
    static constexpr uint32_t FLAG_INHERIT_MOTION = 1u << 3;
    static constexpr uint32_t FLAG_BALLISTIC = 1u << 4;
    static constexpr uint32_t FLAG_RELATIVE = 1u << 5;
    static constexpr uint32_t FLAG_TURRET = 1u << 6;
    static constexpr uint32_t FLAG_LEAD = 1u << 7;
    static constexpr uint32_t FLAG_RECOIL_TO_ANIMATION = 1u << 8;
    static constexpr uint32_t FLAG_JOIN_GROUP = 1u << 9;
    static constexpr uint32_t FLAG_STAGGER_DAMAGE = 1u << 10;
    // The spawn record rides in the flag word's top half, which the battle
    // leaves alone: bits 16-23 a fixed level (signed byte), bits 24-31 the
    // record's flag byte. Its top bit says the spawned units' level is that
    // fixed one where the card statistics show it.
    static constexpr int SPAWN_LEVEL_SHIFT = 16;
    static constexpr uint32_t SPAWN_FIXED_LEVEL = 1u << 31;
    static constexpr uint32_t spawnRecord(int32_t fixedLevel)
    {
        return SPAWN_FIXED_LEVEL | (static_cast<uint32_t>(fixedLevel & 0xFF) << SPAWN_LEVEL_SHIFT);
    }
    static constexpr bool spawnLevelFixed(uint32_t flags) { return (flags & SPAWN_FIXED_LEVEL) != 0; }
    static constexpr int32_t spawnFixedLevel(uint32_t flags)
    {
        return static_cast<int8_t>(static_cast<uint8_t>((flags >> SPAWN_LEVEL_SHIFT) & 0xFFu));
    }

    CompUnitEmitter(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    // A tracking emitter hears of units leaving through the match's trackers.
    void attachToMatch(Match* match) override;
    void detachFromMatch(Match* match) override;
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    void onUnitRemoved(GameObject* unit) override;

    GameObject* target() const { return m_target; }
    // The followed unit a snapshot restores (its record leaves pointers out).
    void restoreTarget(GameObject* target) { m_target = target; }
    float aimAngle() const { return m_aimAngle; }
    int32_t emitCounter() const { return m_emitCounter; }
    float emitted() const { return m_emitted; }

    // The aim angle (0 down, pi/2 towards +x, pi up) towards a point dx
    // across and up above: the fast atan2 with its arguments in this order.
    static int32_t aimAngleTowards(int32_t dx, int32_t up);
    // The launch speed (16.16 m/s) after which a body stepped at 60 Hz under
    // the gravity rises by the height; 0 for no height or no gravity.
    static int32_t riseSpeed(int32_t height, int32_t gravityY);
    // One emission with the live values, as the unit-kind hooks ask for one.
    bool fire(Match& match);

private:
    struct Aim {
        int32_t x = 0;
        int32_t y = 0;
        int32_t vx = 0;
        int32_t angle = 0;
        GameObject* unit = nullptr;
    };
    int emitterSide(const b2Body* body) const;
    bool searchTarget(Match& match, const b2Body* body, Aim& aim) const;
    void aimStep(Match& match, b2Body* body);
    void turnBody(b2Body* body, int32_t angle) const;
    bool spawn(Match& match, int count);

    int32_t m_emitCounter = 0;
    float m_emitted = 0.0f;
    float m_aimAngle = 3.14159265f;
    GameObject* m_target = nullptr;
    int32_t m_targetSpeedX = 0;
};

// Gives the owner's physical component a collision group of its own (from
// the world's counter) when it has none, applied at once.
void giveFreshCollisionGroup(GameWorld* world, GameObject* owner);
// The unit joins the source's collision group for its first ticks (live
// flag bit 21), applied at once.
void joinCollisionGroup(GameObject* unit, const GameObject* source);

} // namespace kv
