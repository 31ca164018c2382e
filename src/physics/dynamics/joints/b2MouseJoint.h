#pragma once

#include "physics/dynamics/joints/b2Joint.h"

// Pulls a point of body B toward a world target through a soft spring whose
// force is capped. Body A only anchors the joint in the body lists.
struct b2MouseJointDef : public b2JointDef
{
    b2MouseJointDef() { type = e_mouseJoint; }

    b2Vec2 target;  // world point; body B's grab point starts here
    b2Fixed maxForce;
    b2Fixed frequencyHz;
    b2Fixed dampingRatio;
};

class b2MouseJoint : public b2Joint
{
public:
    // Only the base record is stored.
    static constexpr int32_t e_recordSize = e_baseRecordSize;

    b2MouseJoint() = default;
    explicit b2MouseJoint(const b2MouseJointDef* def);

    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(b2Fixed inv_dt) const override;
    b2Fixed GetReactionTorque(b2Fixed inv_dt) const override;

    // Moves the target and wakes body B.
    void SetTarget(const b2Vec2& target);
    const b2Vec2& GetTarget() const { return m_targetA; }
    void SetMaxForce(b2Fixed force) { m_maxForce = force; }
    b2Fixed GetMaxForce() const { return m_maxForce; }
    void SetFrequency(b2Fixed hz) { m_frequencyHz = hz; }
    b2Fixed GetFrequency() const { return m_frequencyHz; }
    void SetDampingRatio(b2Fixed ratio) { m_dampingRatio = ratio; }
    b2Fixed GetDampingRatio() const { return m_dampingRatio; }

    void Dump() override;
    void ShiftOrigin(const b2Vec2& newOrigin) override;

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    b2Vec2 m_localAnchorB;
    b2Vec2 m_targetA;
    b2Fixed m_frequencyHz;
    b2Fixed m_dampingRatio;
    b2Fixed m_beta;
    b2Vec2 m_impulse;
    b2Fixed m_maxForce;
    b2Fixed m_gamma;

    // Solver members, recomputed by InitVelocityConstraints.
    int32_t m_indexA = 0;
    int32_t m_indexB = 0;
    b2Vec2 m_rB;
    b2Vec2 m_localCenterB;
    b2Fixed m_invMassB;
    b2Fixed m_invIB;
    b2Mat22 m_mass;
    b2Vec2 m_C;
};
