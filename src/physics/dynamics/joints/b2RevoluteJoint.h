#pragma once

#include "physics/dynamics/joints/b2Joint.h"

struct b2Velocity;

// Pins a point of body B to a point of body A; only the relative rotation is
// free, optionally within an angle range and driven by a motor.
struct b2RevoluteJointDef : public b2JointDef
{
    b2RevoluteJointDef() { type = e_revoluteJoint; }

    // Both local anchors from one world point; reference angle from the
    // bodies' current angles. Other fields keep what the caller set.
    void Initialize(b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchor);

    b2Vec2 localAnchorA;
    b2Vec2 localAnchorB;
    b2Fixed referenceAngle;  // angle B − angle A at which the joint angle is 0
    bool enableLimit = false;
    b2Fixed lowerAngle;  // radians, relative to the reference angle
    b2Fixed upperAngle;
    bool enableMotor = false;
    b2Fixed motorSpeed;  // radians per second
    b2Fixed maxMotorTorque;
};

class b2RevoluteJoint : public b2Joint
{
public:
    // State record size in bytes, base record included.
    static constexpr int32_t e_recordSize = 60;

    b2RevoluteJoint() = default;
    explicit b2RevoluteJoint(const b2RevoluteJointDef* def);

    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(b2Fixed inv_dt) const override;
    b2Fixed GetReactionTorque(b2Fixed inv_dt) const override;

    const b2Vec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const b2Vec2& GetLocalAnchorB() const { return m_localAnchorB; }
    b2Fixed GetReferenceAngle() const { return m_referenceAngle; }

    // Body B's angle − body A's angle − the reference angle.
    b2Fixed GetJointAngle() const;
    // Angular velocity of B relative to A.
    b2Fixed GetJointSpeed() const;

    bool IsLimitEnabled() const { return m_enableLimit; }
    // Acts (and wakes the bodies) only when the flag changes.
    void EnableLimit(bool flag);
    b2Fixed GetLowerLimit() const { return m_lowerAngle; }
    b2Fixed GetUpperLimit() const { return m_upperAngle; }
    // Acts only when a bound changes; lower ≤ upper is not checked.
    void SetLimits(b2Fixed lower, b2Fixed upper);
    b2LimitState GetLimitState() const { return m_limitState; }
    // Restores a saved limit state: the next step keeps or drops the limit
    // impulse by it, as the uninterrupted joint would.
    void SetLimitState(b2LimitState state) { m_limitState = state; }

    bool IsMotorEnabled() const { return m_enableMotor; }
    // The motor setters always wake both bodies.
    void EnableMotor(bool flag);
    void SetMotorSpeed(b2Fixed speed);
    b2Fixed GetMotorSpeed() const { return m_motorSpeed; }
    void SetMaxMotorTorque(b2Fixed torque);
    b2Fixed GetMaxMotorTorque() const { return m_maxMotorTorque; }
    b2Fixed GetMotorTorque(b2Fixed inv_dt) const { return inv_dt * m_motorImpulse; }

    void Dump() override;

    // Base record, then anchors, impulses, motor and limit settings. The
    // limit state is not stored: a read joint starts with it inactive.
    void Write(b2StateStream* stream) const override;
    // All or nothing: a record cut short fails the stream and leaves the
    // joint unchanged.
    void Read(b2StateStream* stream) override;

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;
    // The velocity pass while m_pointOnly holds, on the island's velocities;
    // defined inline in b2RevolutePointSolve.h so that the island's loop can
    // take it without a call.
    void SolvePointOnly(b2Velocity* velocities);

    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    b2Vec3 m_impulse;  // point x, point y, limit
    b2Fixed m_motorImpulse;

    bool m_enableMotor = false;
    b2Fixed m_maxMotorTorque;
    b2Fixed m_motorSpeed;

    bool m_enableLimit = false;
    b2Fixed m_referenceAngle;
    b2Fixed m_lowerAngle;
    b2Fixed m_upperAngle;

    // Solver members, recomputed by InitVelocityConstraints.
    int32_t m_indexA = 0;
    int32_t m_indexB = 0;
    b2Vec2 m_rA;
    b2Vec2 m_rB;
    b2Vec2 m_localCenterA;
    b2Vec2 m_localCenterB;
    b2Fixed m_invMassA;
    b2Fixed m_invMassB;
    b2Fixed m_invIA;
    b2Fixed m_invIB;
    b2Mat33 m_mass;  // effective mass of point plus angle
    b2Fixed m_motorMass;
    // Matrix-only parts of the velocity solves, taken once per step (the
    // matrix does not change between the iterations).
    b2Fixed m_invDet22;
    b2Vec3 m_eyCrossEz;
    b2Fixed m_invDet33;

    // Its previous value decides whether the limit impulse is kept.
    b2LimitState m_limitState = e_inactiveLimit;
    // Set once per step: neither the motor nor the limit takes part in the
    // velocity pass, so its iterations solve the point constraint alone.
    bool m_pointOnly = true;

private:
    // The velocity pass when the motor or the limit takes part.
    void SolveVelocityWithMotorOrLimit(const b2SolverData& data);
};
