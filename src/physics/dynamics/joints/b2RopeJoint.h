/*
 * Declares a joint that acts only when two anchors would move farther apart than a set length,
 * together with the definition it is built from. InitVelocityConstraints has to run first in each
 * step, since both solve passes read the members it computes.
 */
#pragma once

#include "physics/dynamics/joints/b2Joint.h"

// Keeps two anchor points no farther apart than a maximum length.
struct b2RopeJointDef : public b2JointDef
{
    b2RopeJointDef() { type = e_ropeJoint; }

    b2Vec2 localAnchorA;
    b2Vec2 localAnchorB;
    b2Fixed maxLength;
};

class b2RopeJoint : public b2Joint
{
public:
    // State record size in bytes, base record included.
    static constexpr int32_t e_recordSize = 34;

    b2RopeJoint() = default;
    explicit b2RopeJoint(const b2RopeJointDef* def);

    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(b2Fixed inv_dt) const override;
    b2Fixed GetReactionTorque(b2Fixed inv_dt) const override;

    const b2Vec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const b2Vec2& GetLocalAnchorB() const { return m_localAnchorB; }
    // Only stores the value: the bodies are not woken, and the solver uses it when it next runs.
    void SetMaxLength(b2Fixed length) { m_maxLength = length; }
    b2Fixed GetMaxLength() const { return m_maxLength; }
    b2LimitState GetLimitState() const { return m_state; }

    void Dump() override;

    void Write(b2StateStream* stream) const override;
    void Read(b2StateStream* stream) override;

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    // Stored in the state record, in this order.
    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    b2Fixed m_maxLength;
    // Distance between the anchors as InitVelocityConstraints last measured it.
    b2Fixed m_length;
    // Running total along m_u, held at or below zero by the velocity pass.
    b2Fixed m_impulse;

    // Solver members, recomputed every step.
    int32_t m_indexA = 0;
    int32_t m_indexB = 0;
    // Unit vector from anchor A to anchor B, or zero when they nearly coincide.
    b2Vec2 m_u;
    b2Vec2 m_rA;
    b2Vec2 m_rB;
    b2Vec2 m_localCenterA;
    b2Vec2 m_localCenterB;
    b2Fixed m_invMassA;
    b2Fixed m_invMassB;
    b2Fixed m_invIA;
    b2Fixed m_invIB;
    // Effective mass along m_u; zero makes both solve passes do nothing.
    b2Fixed m_mass;
    b2LimitState m_state = e_inactiveLimit;
};
