#pragma once

#include "battle/components/ComponentBlocks.h"
#include "battle/components/UnitTracker.h"

#include <cstdint>

class b2Body;

namespace kv {

class SnapshotLinkIndex;
class SnapshotLinkTable;

// Steers its owner towards an enemy, a lane or the enemy key object, a
// random wander point, or bends its velocity towards one tracked unit.
class CompHomingLinear : public ComponentBlocks<Component, 16, 5, 3>, public UnitTracker {
public:
    enum Word {
        FLAGS = 0,
        HOMING_SPEED = 1,
        HOMING_DAMPING = 2,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_AHEAD_ONLY = 1u << 1;
    static constexpr uint32_t FLAG_NO_SEARCH = 1u << 2;
    static constexpr uint32_t FLAG_KEY_OBJECT = 1u << 3;
    static constexpr uint32_t FLAG_NO_HORIZONTAL = 1u << 4;
    static constexpr uint32_t FLAG_NO_VERTICAL = 1u << 5;
    static constexpr uint32_t FLAG_LEAD = 1u << 6;
    static constexpr uint32_t FLAG_BOOST = 1u << 8;
    static constexpr uint32_t FLAG_ONLY_TOUCHING = 1u << 9;
    static constexpr uint32_t FLAG_WANDER = 1u << 11;
    static constexpr uint32_t FLAG_TRACKING = 1u << 12;
    static constexpr int32_t WANDER_TICKS = 360;
    static constexpr int32_t BOOST_SPEED = 0x40000;  // 4.0

    CompHomingLinear(GameObject* owner, bool withDefaults);
    // In tracking mode the component is one of the attack queue's unit
    // trackers while attached.
    void attachToMatch(Match* match) override;
    void detachFromMatch(Match* match) override;
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    void resetData(GameWorld* world) override;
    void onUnitRemoved(GameObject* unit) override;
    GameObject* target() const { return m_target; }
    void setTarget(GameObject* target) { m_target = target; }
    // The snapshot's link entry: the tracked object's index (u32be, -1 none).
    void writeLinks(b2StateStream& stream, const SnapshotLinkIndex& index) const;
    void readLinks(b2StateStream& stream, const SnapshotLinkTable& table);
    int32_t wanderX() const { return m_wander[0]; }
    int32_t wanderY() const { return m_wander[1]; }

private:
    void drawWanderPoint(Match* match);
    // Bends the velocity towards the tracked target, or forgets a target
    // without a body.
    void track(b2Body* body);

    int32_t m_wander[2] = {0, 0};
    int32_t m_reserved = 0;
    GameObject* m_target = nullptr;
};

} // namespace kv
