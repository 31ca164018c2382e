#pragma once

#include "physics/dynamics/joints/b2Joint.h"

// Top-down friction: resists relative motion of the two anchors and relative
// rotation up to a maximum force and torque.
struct b2FrictionJointDef : public b2JointDef
{
    b2FrictionJointDef() { type = e_frictionJoint; }

    // Both local anchors from one world point. Other fields keep what the
    // caller set.
    void Initialize(b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchor);

    b2Vec2 localAnchorA;
    b2Vec2 localAnchorB;
    b2Fixed maxForce;
    b2Fixed maxTorque;
};

class b2FrictionJoint : public b2Joint
{
public:
    // Only the base record is stored.
    static constexpr int32_t e_recordSize = e_baseRecordSize;

    b2FrictionJoint() = default;
    explicit b2FrictionJoint(const b2FrictionJointDef* def);

    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(b2Fixed inv_dt) const override;
    b2Fixed GetReactionTorque(b2Fixed inv_dt) const override;

    const b2Vec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const b2Vec2& GetLocalAnchorB() const { return m_localAnchorB; }
    void SetMaxForce(b2Fixed force) { m_maxForce = force; }
    b2Fixed GetMaxForce() const { return m_maxForce; }
    void SetMaxTorque(b2Fixed torque) { m_maxTorque = torque; }
    b2Fixed GetMaxTorque() const { return m_maxTorque; }

    void Dump() override;

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    b2Vec2 m_linearImpulse;
    b2Fixed m_angularImpulse;
    b2Fixed m_maxForce;
    b2Fixed m_maxTorque;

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
    b2Mat22 m_linearMass;
    b2Fixed m_angularMass;
};
