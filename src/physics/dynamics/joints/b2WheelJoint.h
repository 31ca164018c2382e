#pragma once

#include "physics/dynamics/joints/b2Joint.h"

// Keeps body B's anchor on a line through body A's anchor, with a spring
// along the line and a motor turning body B against body A.
struct b2WheelJointDef : public b2JointDef
{
    b2WheelJointDef() { type = e_wheelJoint; }

    // Anchors from one world point, the axis from a world vector (used as
    // given, not normalised). Other fields keep what the caller set.
    void Initialize(b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchor, const b2Vec2& axis);

    b2Vec2 localAnchorA;
    b2Vec2 localAnchorB;
    b2Vec2 localAxisA;
    bool enableMotor = false;
    b2Fixed maxMotorTorque;
    b2Fixed motorSpeed;  // radians per second
    b2Fixed frequencyHz;  // suspension; 0 leaves the line free
    b2Fixed dampingRatio;
};

class b2WheelJoint : public b2Joint
{
public:
    // Only the base record is stored.
    static constexpr int32_t e_recordSize = e_baseRecordSize;

    b2WheelJoint() = default;
    explicit b2WheelJoint(const b2WheelJointDef* def);

    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(b2Fixed inv_dt) const override;
    b2Fixed GetReactionTorque(b2Fixed inv_dt) const override;

    const b2Vec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const b2Vec2& GetLocalAnchorB() const { return m_localAnchorB; }
    const b2Vec2& GetLocalAxisA() const { return m_localXAxisA; }

    bool IsMotorEnabled() const { return m_enableMotor; }
    // The motor setters wake both bodies.
    void EnableMotor(bool flag);
    void SetMotorSpeed(b2Fixed speed);
    b2Fixed GetMotorSpeed() const { return m_motorSpeed; }
    void SetMaxMotorTorque(b2Fixed torque);
    b2Fixed GetMaxMotorTorque() const { return m_maxMotorTorque; }
    b2Fixed GetMotorTorque(b2Fixed inv_dt) const { return inv_dt * m_motorImpulse; }
    void SetSpringFrequencyHz(b2Fixed hz) { m_frequencyHz = hz; }
    b2Fixed GetSpringFrequencyHz() const { return m_frequencyHz; }
    void SetSpringDampingRatio(b2Fixed ratio) { m_dampingRatio = ratio; }
    b2Fixed GetSpringDampingRatio() const { return m_dampingRatio; }

    void Dump() override;

    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    b2Fixed m_frequencyHz;
    b2Fixed m_dampingRatio;
    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    b2Vec2 m_localXAxisA;  // spring axis, as given
    b2Vec2 m_localYAxisA;  // (−x.y, x.x), the constrained direction
    b2Fixed m_impulse;
    b2Fixed m_motorImpulse;
    b2Fixed m_springImpulse;
    b2Fixed m_maxMotorTorque;
    b2Fixed m_motorSpeed;
    bool m_enableMotor = false;

    // Solver members, recomputed by InitVelocityConstraints. The position
    // solver reads m_sAy and m_sBy as the velocity step left them.
    int32_t m_indexA = 0;
    int32_t m_indexB = 0;
    b2Vec2 m_localCenterA;
    b2Vec2 m_localCenterB;
    b2Fixed m_invMassA;
    b2Fixed m_invMassB;
    b2Fixed m_invIA;
    b2Fixed m_invIB;
    b2Vec2 m_ax;
    b2Vec2 m_ay;
    b2Fixed m_sAx;
    b2Fixed m_sBx;
    b2Fixed m_sAy;
    b2Fixed m_sBy;
    b2Fixed m_mass;
    b2Fixed m_motorMass;
    b2Fixed m_springMass;
    b2Fixed m_bias;
    b2Fixed m_gamma;
};
