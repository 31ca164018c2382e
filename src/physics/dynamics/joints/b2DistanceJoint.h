#pragma once

#include "physics/dynamics/joints/b2Joint.h"

// Keeps two anchor points at a fixed distance, rigidly or as a spring.
struct b2DistanceJointDef : public b2JointDef
{
    b2DistanceJointDef() { type = e_distanceJoint; }

    // Anchors from two world points; length from their distance.
    void Initialize(b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchorA, const b2Vec2& anchorB);

    b2Vec2 localAnchorA;
    b2Vec2 localAnchorB;
    b2Fixed length;
    b2Fixed frequencyHz;
    b2Fixed dampingRatio;
};

class b2DistanceJoint : public b2Joint
{
public:
    // State record size in bytes, base record included.
    static constexpr int32_t e_recordSize = 46;

    b2DistanceJoint() = default;
    explicit b2DistanceJoint(const b2DistanceJointDef* def);

    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(b2Fixed inv_dt) const override;
    b2Fixed GetReactionTorque(b2Fixed inv_dt) const override;

    const b2Vec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const b2Vec2& GetLocalAnchorB() const { return m_localAnchorB; }
    void SetLength(b2Fixed length) { m_length = length; }
    b2Fixed GetLength() const { return m_length; }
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
    b2Fixed m_gamma;
    b2Fixed m_impulse;
    b2Fixed m_length;

    // Solver members, recomputed every step.
    int32_t m_indexA = 0;
    int32_t m_indexB = 0;
    b2Vec2 m_u;
    b2Vec2 m_rA;
    b2Vec2 m_rB;
    b2Vec2 m_localCenterA;
    b2Vec2 m_localCenterB;
    b2Fixed m_invMassA;
    b2Fixed m_invMassB;
    b2Fixed m_invIA;
    b2Fixed m_invIB;
    b2Fixed m_mass;
};
