#pragma once

#include "battle/components/ComponentBlocks.h"
#include "physics/common/b2Math.h"
#include "physics/dynamics/b2WorldCallbacks.h"

#include <cstdint>

class b2Body;

namespace kv {

// A flying laser: it cruises over the enemy half at lane height, docks
// beside a friendly carrier (unit 40) that holds something stuck to it,
// charges, fires one bolt (unit 28) along its axis and cools down. The
// world keeps the (laser, carrier) pair among its object links, so a
// carrier that leaves undocks it. Files carry ten words; the tenth is kept
// but read by nothing.
class CompLaser : public ComponentBlocks<Component, 32, 5, 10>, public b2RayCastCallback {
public:
    enum Word {
        LASER_FLAGS = 0,
        LASER_INT = 1,
        APPROACH_SPEED = 2,
        VELOCITY_DAMPING = 3,
    };
    enum State { SEEK = 1, DOCK = 2, CHARGE = 3, COOL = 4 };
    static constexpr int32_t BOLT_UNIT = 28;
    static constexpr int32_t CARRIER_UNIT = 40;

    CompLaser(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    void destroyPhysics(GameWorld* world) override;
    void tick(Match* match) override;
    void onTargetLost(ObjectLink* link) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    b2Fixed ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, b2Fixed fraction) override;

    GameObject* target() const { return m_target; }
    GameObject* hitObject() const { return m_hitObject; }
    // The two objects a snapshot restores (its records leave pointers out).
    void restoreLinks(GameObject* target, GameObject* hitObject)
    {
        m_target = target;
        m_hitObject = hitObject;
    }
    int32_t state() const { return m_state; }
    int32_t counter() const { return m_counter; }
    float getAngle() const { return m_beamAngle; }
    float getSpin() const { return m_spinPhase; }
    float getTilt() const { return m_tilt; }
    // The beam's fade for layer i, returned with i + 1 as its scale.
    float getBeamAlpha(int i, int* scale) const;

private:
    void steer(Match& match, b2Body* body, bool docked);
    void fire(Match& match, b2Body* body);
    void turnBeam(float towards);
    void brake(b2Body* body, const b2Vec2& direction, int32_t distance) const;
    static void lift(b2Body* body);

    int32_t m_state = SEEK;
    int32_t m_counter = 0;
    float m_beamAngle = 0.0f;
    float m_spinPhase = 0.0f;
    float m_tilt = 0.0f;
    b2Vec2 m_beamStart;
    b2Vec2 m_beamEnd;
    int32_t m_closestFraction = 65536000;
    GameObject* m_hitObject = nullptr;
    b2Vec2 m_motionDir;
    int32_t m_motionSpeed = 0;
    GameObject* m_target = nullptr;
    int32_t m_spare[3] = {0, 0, 0};
};

} // namespace kv
