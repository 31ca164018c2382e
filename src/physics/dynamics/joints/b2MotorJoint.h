#pragma once

#include "physics/dynamics/joints/b2Joint.h"

// Drives body B toward a position and angle relative to body A with bounded
// force and torque.
struct b2MotorJointDef : public b2JointDef
{
    b2MotorJointDef() { type = e_motorJoint; }

    // Offsets from the bodies' current placement, so the joint starts at
    // rest. Other fields keep what the caller set.
    void Initialize(b2Body* bodyA, b2Body* bodyB);

    b2Vec2 linearOffset;  // body B's target position in body A's frame
    b2Fixed angularOffset;
    b2Fixed maxForce;
    b2Fixed maxTorque;
    b2Fixed correctionFactor;  // share of the error removed per step, 0 to 1
};

class b2MotorJoint : public b2Joint
{
public:
    // Only the base record is stored.
    static constexpr int32_t e_recordSize = e_baseRecordSize;

    b2MotorJoint() = default;
    explicit b2MotorJoint(const b2MotorJointDef* def);

    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(b2Fixed inv_dt) const override;
    b2Fixed GetReactionTorque(b2Fixed inv_dt) const override;

    // The offset setters wake both bodies when the value changes.
    void SetLinearOffset(const b2Vec2& offset);
    const b2Vec2& GetLinearOffset() const { return m_linearOffset; }
    void SetAngularOffset(b2Fixed offset);
    b2Fixed GetAngularOffset() const { return m_angularOffset; }
    void SetMaxForce(b2Fixed force) { m_maxForce = force; }
    b2Fixed GetMaxForce() const { return m_maxForce; }
    void SetMaxTorque(b2Fixed torque) { m_maxTorque = torque; }
    b2Fixed GetMaxTorque() const { return m_maxTorque; }
    void SetCorrectionFactor(b2Fixed factor) { m_correctionFactor = factor; }
    b2Fixed GetCorrectionFactor() const { return m_correctionFactor; }

    void Dump() override;

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    b2Vec2 m_linearOffset;
    b2Fixed m_angularOffset;
    b2Vec2 m_linearImpulse;
    b2Fixed m_angularImpulse;
    b2Fixed m_maxForce;
    b2Fixed m_maxTorque;
    b2Fixed m_correctionFactor;

    // Solver members, recomputed by InitVelocityConstraints.
    int32_t m_indexA = 0;
    int32_t m_indexB = 0;
    b2Vec2 m_rA;
    b2Vec2 m_rB;
    b2Vec2 m_localCenterA;
    b2Vec2 m_localCenterB;
    b2Vec2 m_linearError;
    b2Fixed m_angularError;
    b2Fixed m_invMassA;
    b2Fixed m_invMassB;
    b2Fixed m_invIA;
    b2Fixed m_invIB;
    b2Mat22 m_linearMass;
    b2Fixed m_angularMass;
};
