#pragma once

#include "physics/dynamics/joints/b2Joint.h"

// Glues two bodies together, rigidly or, with a positive frequency, softly.
struct b2WeldJointDef : public b2JointDef
{
    b2WeldJointDef() { type = e_weldJoint; }

    // Anchors from one world point; reference angle from the current angles.
    void Initialize(b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchor);

    b2Vec2 localAnchorA;
    b2Vec2 localAnchorB;
    b2Fixed referenceAngle;
    b2Fixed frequencyHz;
    b2Fixed dampingRatio;
};

class b2WeldJoint : public b2Joint
{
public:
    // State record size in bytes, base record included.
    static constexpr int32_t e_recordSize = 54;

    b2WeldJoint() = default;
    explicit b2WeldJoint(const b2WeldJointDef* def);

    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(b2Fixed inv_dt) const override;
    b2Fixed GetReactionTorque(b2Fixed inv_dt) const override;

    const b2Vec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const b2Vec2& GetLocalAnchorB() const { return m_localAnchorB; }
    b2Fixed GetReferenceAngle() const { return m_referenceAngle; }
    void SetFrequency(b2Fixed hz) { m_frequencyHz = hz; }
    b2Fixed GetFrequency() const { return m_frequencyHz; }
    void SetDampingRatio(b2Fixed ratio) { m_dampingRatio = ratio; }
    b2Fixed GetDampingRatio() const { return m_dampingRatio; }

    void Dump() override;

    void Write(b2StateStream* stream) const override;
    void Read(b2StateStream* stream) override;

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    // Stored in the state record, in this order.
    b2Fixed m_frequencyHz;
    b2Fixed m_dampingRatio;
    b2Fixed m_bias;
    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    b2Fixed m_referenceAngle;
    b2Fixed m_gamma;
    b2Vec3 m_impulse;

    // Solver members, recomputed every step.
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
    b2Mat33 m_mass;
};
