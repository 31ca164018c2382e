#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>
#include <vector>

class b2Body;
class b2Joint;
struct b2Vec2;

namespace kv {

class SnapshotLinkIndex;
class SnapshotLinkTable;

// Latches onto what it hits with a joint, holds it and lets go.
class CompSticky : public ComponentBlocks<Component, 15, 3, 5> {
public:
    enum Word {
        FLAGS = 0,
        STICKY_VALUE = 1,
        HOLD_TICKS = 2,
        RELEASE_IMPULSE = 3,
        JOINT_KIND = 4,
    };
    static constexpr uint32_t FLAG_ARMED = 1u << 0;
    static constexpr uint32_t FLAG_UNITS_ONLY = 1u << 1;
    static constexpr uint32_t FLAG_NOT_OWN_SIDE = 1u << 2;
    static constexpr uint32_t FLAG_STAY_ARMED = 1u << 3;
    static constexpr uint32_t FLAG_MANY = 1u << 4;
    static constexpr uint32_t FLAG_DRIVE_SNATCHER = 1u << 5;
    static constexpr uint32_t FLAG_GEOMETRY_ONLY = 1u << 6;
    static constexpr uint32_t FLAG_SENSOR_WHILE_LATCHED = 1u << 7;
    static constexpr uint32_t FLAG_CLEAR_NO_HEALTH_LOSS = 1u << 8;
    static constexpr uint32_t FLAG_LONG_ROPE = 1u << 9;
    static constexpr int32_t JOINT_WELD = 0;
    static constexpr int32_t JOINT_ROPE = 1;
    // The damage a driven snatcher takes once its latch is gone (1500 × 4096).
    static constexpr int32_t UNLATCHED_DAMAGE = 6144000;

    CompSticky(GameObject* owner, bool withDefaults);
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void tick(Match* match) override;
    void onJointDestroyed(b2Joint* joint) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    void resetData(GameWorld* world) override;

    struct Latch {
        b2Joint* joint;
        GameObject* target;
        int32_t ticks;
    };
    std::vector<Latch>& latches() { return m_latches; }
    const std::vector<Latch>& latches() const { return m_latches; }

    // Latches onto the body at the contact point; false (nothing latched)
    // when either body is missing.
    bool attach(Match* match, GameObject* target, b2Body* body, const b2Vec2& point, const b2Vec2& normal,
                int32_t separation);
    // Drops every latch (their joints destroyed) and re-arms unless it stays armed.
    void releaseAll(GameWorld* world);
    // Lets go of the first jointed latch on the object (a hit it survived
    // shakes it off); the sticky stays unarmed.
    void releaseLatchOn(GameWorld* world, GameObject* object);
    // The snapshot's link entries: the latch count, then per latch its tick
    // count, joint index and target index (u32be each). Reading appends the
    // latches and names the sticky as each restored joint's user data;
    // false (nothing appended) when the count exceeds the bytes left.
    void writeLinks(b2StateStream& stream, const SnapshotLinkIndex& index) const;
    bool readLinks(b2StateStream& stream, const SnapshotLinkTable& table);
    // The target of the first latch of the object's sticky, or null.
    static GameObject* firstLatchTarget(const GameObject* object);

private:
    void setCriticalLatched(float value);
    void destroyLatchJoint(GameWorld* world, Latch& latch);

    std::vector<Latch> m_latches;
};

} // namespace kv
