#pragma once

#include "physics/dynamics/joints/b2Joint.h"

// Lets body B slide along an axis fixed in body A, without relative rotation,
// optionally within a translation range and driven by a motor.
struct b2PrismaticJointDef : public b2JointDef
{
    b2PrismaticJointDef() { type = e_prismaticJoint; }

    // Local anchors from one world point, local axis from a world axis (not
    // normalised here), reference angle from the bodies' current angles.
    // Other fields keep what the caller set.
    void Initialize(b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchor, const b2Vec2& axis);

    b2Vec2 localAnchorA;
    b2Vec2 localAnchorB;
    b2Vec2 localAxisA;  // in body A's frame; the joint normalises it
    b2Fixed referenceAngle;
    bool enableLimit = false;
    b2Fixed lowerTranslation;
    b2Fixed upperTranslation;
    bool enableMotor = false;
    b2Fixed maxMotorForce;
    b2Fixed motorSpeed;
};

class b2PrismaticJoint : public b2Joint
{
public:
    // State record size in bytes, base record included.
    static constexpr int32_t e_recordSize = 77;

    b2PrismaticJoint() = default;
    explicit b2PrismaticJoint(const b2PrismaticJointDef* def);

    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(b2Fixed inv_dt) const override;
    b2Fixed GetReactionTorque(b2Fixed inv_dt) const override;

    const b2Vec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const b2Vec2& GetLocalAnchorB() const { return m_localAnchorB; }
    const b2Vec2& GetLocalAxisA() const { return m_localXAxisA; }
    b2Fixed GetReferenceAngle() const { return m_referenceAngle; }

    // Distance of anchor B from anchor A along the world axis.
    b2Fixed GetJointTranslation() const;

    bool IsLimitEnabled() const { return m_enableLimit; }
    // Acts (and wakes the bodies) only when the flag changes.
    void EnableLimit(bool flag);
    b2Fixed GetLowerLimit() const { return m_lowerTranslation; }
    b2Fixed GetUpperLimit() const { return m_upperTranslation; }
    // Acts only when a bound changes.
    void SetLimits(b2Fixed lower, b2Fixed upper);
    b2LimitState GetLimitState() const { return m_limitState; }

    bool IsMotorEnabled() const { return m_enableMotor; }
    // The motor setters always wake both bodies.
    void EnableMotor(bool flag);
    void SetMotorSpeed(b2Fixed speed);
    b2Fixed GetMotorSpeed() const { return m_motorSpeed; }
    void SetMaxMotorForce(b2Fixed force);
    b2Fixed GetMaxMotorForce() const { return m_maxMotorForce; }
    b2Fixed GetMotorForce(b2Fixed inv_dt) const { return inv_dt * m_motorImpulse; }

    void Dump() override;

    // Base record, then anchors, axes, impulses, settings and the limit state.
    void Write(b2StateStream* stream) const override;
    // All or nothing: a record cut short fails the stream and leaves the
    // joint unchanged.
    void Read(b2StateStream* stream) override;

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    b2Vec2 m_localXAxisA;  // unit slide axis
    b2Vec2 m_localYAxisA;  // (−x.y, x.x)
    b2Fixed m_referenceAngle;
    b2Vec3 m_impulse;  // perpendicular, angular, limit
    b2Fixed m_motorImpulse;
    b2Fixed m_lowerTranslation;
    b2Fixed m_upperTranslation;
    b2Fixed m_maxMotorForce;
    b2Fixed m_motorSpeed;
    bool m_enableLimit = false;
    bool m_enableMotor = false;
    b2LimitState m_limitState = e_inactiveLimit;

    // Solver members, recomputed by InitVelocityConstraints.
    int32_t m_indexA = 0;
    int32_t m_indexB = 0;
    b2Vec2 m_localCenterA;
    b2Vec2 m_localCenterB;
    b2Fixed m_invMassA;
    b2Fixed m_invMassB;
    b2Fixed m_invIA;
    b2Fixed m_invIB;
    b2Vec2 m_axis;
    b2Vec2 m_perp;
    b2Fixed m_s1, m_s2;
    b2Fixed m_a1, m_a2;
    b2Mat33 m_K;
    b2Fixed m_motorMass;
    // Matrix-only parts of the velocity solves, taken once per step (m_K
    // does not change between the iterations).
    b2Fixed m_invDet22;
    b2Vec3 m_eyCrossEz;
    b2Fixed m_invDet33;
};
