#pragma once

#include "physics/dynamics/joints/b2Joint.h"

// Couples the coordinates of two revolute or prismatic joints:
// coordinate 1 + ratio × coordinate 2 stays constant. Each coupled joint must
// have its ground-side body as body A and the geared body as body B. The
// coupled joints must outlive the gear joint.
struct b2GearJointDef : public b2JointDef
{
    b2GearJointDef() { type = e_gearJoint; }

    b2Joint* joint1 = nullptr;
    b2Joint* joint2 = nullptr;
    b2Fixed ratio;
};

class b2GearJoint : public b2Joint
{
public:
    // Only the base record is stored.
    static constexpr int32_t e_recordSize = e_baseRecordSize;

    b2GearJoint() = default;
    // Body A becomes joint1's body B and body B joint2's body B, whatever the
    // definition's head says.
    explicit b2GearJoint(const b2GearJointDef* def);

    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(b2Fixed inv_dt) const override;
    b2Fixed GetReactionTorque(b2Fixed inv_dt) const override;

    b2Joint* GetJoint1() const { return m_joint1; }
    b2Joint* GetJoint2() const { return m_joint2; }
    b2Fixed GetRatio() const { return m_ratio; }

    void Dump() override;

    // A gear restored from a snapshot has no joints (and so no bodies C and
    // D) to couple; it then solves nothing.
    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    b2Joint* m_joint1 = nullptr;
    b2Joint* m_joint2 = nullptr;
    b2JointType m_typeA = e_unknownJoint;
    b2JointType m_typeB = e_unknownJoint;

    // Body A is joint1's body B, body C its body A; B and D likewise for joint2.
    b2Body* m_bodyC = nullptr;
    b2Body* m_bodyD = nullptr;

    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    b2Vec2 m_localAnchorC;
    b2Vec2 m_localAnchorD;
    b2Vec2 m_localAxisC;
    b2Vec2 m_localAxisD;
    b2Fixed m_referenceAngleA;
    b2Fixed m_referenceAngleB;
    b2Fixed m_constant;
    b2Fixed m_ratio;
    b2Fixed m_impulse;

    // Solver members, recomputed by InitVelocityConstraints.
    int32_t m_indexA = 0;
    int32_t m_indexB = 0;
    int32_t m_indexC = 0;
    int32_t m_indexD = 0;
    b2Vec2 m_lcA;
    b2Vec2 m_lcB;
    b2Vec2 m_lcC;
    b2Vec2 m_lcD;
    b2Fixed m_mA;
    b2Fixed m_mB;
    b2Fixed m_mC;
    b2Fixed m_mD;
    b2Fixed m_iA;
    b2Fixed m_iB;
    b2Fixed m_iC;
    b2Fixed m_iD;
    b2Vec2 m_JvAC;
    b2Vec2 m_JvBD;
    b2Fixed m_JwA;
    b2Fixed m_JwB;
    b2Fixed m_JwC;
    b2Fixed m_JwD;
    b2Fixed m_mass;

private:
    bool IsCoupled() const { return m_bodyC != nullptr && m_bodyD != nullptr; }
};
