#pragma once

#include "physics/dynamics/joints/b2Joint.h"

// Hangs two bodies from two fixed ground points on one rope over a pulley:
// length A + ratio × length B stays constant.
struct b2PulleyJointDef : public b2JointDef
{
    b2PulleyJointDef() { type = e_pulleyJoint; }

    // Local anchors from the world anchors, both lengths from the ground
    // anchors to them. Other fields keep what the caller set.
    void Initialize(b2Body* bodyA, b2Body* bodyB, const b2Vec2& groundAnchorA, const b2Vec2& groundAnchorB,
                    const b2Vec2& anchorA, const b2Vec2& anchorB, b2Fixed ratio);

    b2Vec2 groundAnchorA;  // world points
    b2Vec2 groundAnchorB;
    b2Vec2 localAnchorA;
    b2Vec2 localAnchorB;
    b2Fixed lengthA;
    b2Fixed lengthB;
    b2Fixed ratio;
};

class b2PulleyJoint : public b2Joint
{
public:
    // Only the base record is stored.
    static constexpr int32_t e_recordSize = e_baseRecordSize;

    b2PulleyJoint() = default;
    explicit b2PulleyJoint(const b2PulleyJointDef* def);

    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(b2Fixed inv_dt) const override;
    b2Fixed GetReactionTorque(b2Fixed inv_dt) const override;

    b2Vec2 GetGroundAnchorA() const { return m_groundAnchorA; }
    b2Vec2 GetGroundAnchorB() const { return m_groundAnchorB; }
    b2Fixed GetLengthA() const { return m_lengthA; }
    b2Fixed GetLengthB() const { return m_lengthB; }
    b2Fixed GetRatio() const { return m_ratio; }
    // Current distances from the ground anchors to the body anchors.
    b2Fixed GetCurrentLengthA() const;
    b2Fixed GetCurrentLengthB() const;

    void Dump() override;
    void ShiftOrigin(const b2Vec2& newOrigin) override;

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    b2Vec2 m_groundAnchorA;
    b2Vec2 m_groundAnchorB;
    b2Fixed m_lengthA;
    b2Fixed m_lengthB;
    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    b2Fixed m_constant;
    b2Fixed m_ratio;
    b2Fixed m_impulse;

    // Solver members, recomputed by InitVelocityConstraints.
    int32_t m_indexA = 0;
    int32_t m_indexB = 0;
    b2Vec2 m_uA;
    b2Vec2 m_uB;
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
