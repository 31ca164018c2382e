/*
 * Ties the motion of two existing joints together, so that the first coordinate plus the ratio
 * times the second keeps its value from construction. The constructor copies anchors, axes and
 * reference angles from both joints, and the solver passes then work on four bodies: the geared A
 * and B and their ground sides C and D. InitVelocityConstraints builds the Jacobian and effective
 * mass that the velocity passes use, while the position pass builds its own from the current
 * positions. Body indices, mass data and mass centres cached there serve both, so it must run
 * first.
 */
#include "physics/dynamics/joints/b2GearJoint.h"

#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/joints/b2PrismaticJoint.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "physics/dynamics/b2TimeStep.h"

namespace
{

// What the gear takes from one coupled joint. Its body A is the ground side.
struct Side
{
    // In the ground body's own frame; localAnchorBody is in the other body's frame.
    b2Vec2 localAnchorGround;
    b2Vec2 localAnchorBody;
    b2Vec2 localAxis;  // zero for a revolute joint
    b2Fixed referenceAngle;
    // An angle for a revolute joint, a distance along the axis for a prismatic one, as the bodies
    // stand when read.
    b2Fixed coordinate;
};

Side readSide(const b2Joint* joint)
{
    const b2Body* ground = joint->GetBodyA();
    const b2Body* body = joint->GetBodyB();

    Side side;
    if (joint->GetType() == e_revoluteJoint)
    {
        const auto* revolute = static_cast<const b2RevoluteJoint*>(joint);
        side.localAnchorGround = revolute->m_localAnchorA;
        side.localAnchorBody = revolute->m_localAnchorB;
        side.referenceAngle = revolute->m_referenceAngle;
        // How far the body has turned against the ground side since the reference pose: angles 1.5
        // and 0.5 with a reference of 0.25 give 0.75.
        side.coordinate = body->m_sweep.a - ground->m_sweep.a - side.referenceAngle;
        return side;
    }

    // The factory only lets revolute and prismatic joints through.
    const auto* prismatic = static_cast<const b2PrismaticJoint*>(joint);
    side.localAnchorGround = prismatic->m_localAnchorA;
    side.localAnchorBody = prismatic->m_localAnchorB;
    side.referenceAngle = prismatic->m_referenceAngle;
    side.localAxis = prismatic->m_localXAxisA;

    const b2Transform& xfG = ground->GetTransform();
    const b2Transform& xfB = body->GetTransform();
    const b2Vec2 pG = side.localAnchorGround;
    // Brings the body's anchor into the ground body's frame, where pG and the axis are given. With
    // no rotation, origins at (10, 0) and (13, 0), a zero body anchor, pG (1, 0) and axis (1, 0),
    // p is (3, 0) and the coordinate is 2.
    const b2Vec2 p = b2MulT(xfG.q, b2Mul(xfB.q, side.localAnchorBody) + (xfB.p - xfG.p));
    side.coordinate = b2Dot(p - pG, side.localAxis);
    return side;
}

}  // namespace

b2GearJoint::b2GearJoint(const b2GearJointDef* def)
    : b2Joint(def), m_joint1(def->joint1), m_joint2(def->joint2), m_ratio(def->ratio)
{
    // Both joints are dereferenced here, so neither may be null.
    m_typeA = m_joint1->GetType();
    m_typeB = m_joint2->GetType();

    // These assignments replace the bodies that the base constructor took from the definition, and
    // they must match the sides readSide uses: body A of a joint is the ground.
    m_bodyC = m_joint1->GetBodyA();
    m_bodyA = m_joint1->GetBodyB();
    m_bodyD = m_joint2->GetBodyA();
    m_bodyB = m_joint2->GetBodyB();

    const Side sideA = readSide(m_joint1);
    m_localAnchorC = sideA.localAnchorGround;
    m_localAnchorA = sideA.localAnchorBody;
    m_localAxisC = sideA.localAxis;
    m_referenceAngleA = sideA.referenceAngle;

    const Side sideB = readSide(m_joint2);
    m_localAnchorD = sideB.localAnchorGround;
    m_localAnchorB = sideB.localAnchorBody;
    m_localAxisD = sideB.localAxis;
    m_referenceAngleB = sideB.referenceAngle;

    // The pose at construction defines the target. Coordinates 0.5 and 2 with a ratio of 3 give
    // 6.5, which the position pass later holds.
    m_constant = sideA.coordinate + m_ratio * sideB.coordinate;
    m_impulse = b2_fixedZero;
}

b2Vec2 b2GearJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

b2Vec2 b2GearJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

b2Vec2 b2GearJoint::GetReactionForce(b2Fixed inv_dt) const
{
    // Covers the first joint's side only, and is zero when that joint is revolute because m_JvAC
    // is then zero.
    return inv_dt * (m_impulse * m_JvAC);
}

b2Fixed b2GearJoint::GetReactionTorque(b2Fixed inv_dt) const
{
    return inv_dt * (m_impulse * m_JwA);
}

void b2GearJoint::Dump() {}

void b2GearJoint::InitVelocityConstraints(const b2SolverData& data)
{
    if (!IsCoupled())
    {
        // Clearing these keeps the reaction getters at zero for a gear that has nothing to couple.
        m_JvAC.SetZero();
        m_JvBD.SetZero();
        m_JwA = m_JwB = m_JwC = m_JwD = b2_fixedZero;
        m_mass = b2_fixedZero;
        m_impulse = b2_fixedZero;
        return;
    }

    // Four bodies take part, so each one's data is copied here. All four indices point into the
    // same solver arrays and must be valid for this step.
    m_indexA = m_bodyA->m_islandIndex;
    m_indexB = m_bodyB->m_islandIndex;
    m_indexC = m_bodyC->m_islandIndex;
    m_indexD = m_bodyD->m_islandIndex;
    m_lcA = m_bodyA->m_sweep.localCenter;
    m_lcB = m_bodyB->m_sweep.localCenter;
    m_lcC = m_bodyC->m_sweep.localCenter;
    m_lcD = m_bodyD->m_sweep.localCenter;
    m_mA = m_bodyA->m_invMass;
    m_mB = m_bodyB->m_invMass;
    m_mC = m_bodyC->m_invMass;
    m_mD = m_bodyD->m_invMass;
    m_iA = m_bodyA->m_invI;
    m_iB = m_bodyB->m_invI;
    m_iC = m_bodyC->m_invI;
    m_iD = m_bodyD->m_invI;

    const b2Fixed aA = data.positions[m_indexA].a;
    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;

    const b2Fixed aB = data.positions[m_indexB].a;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Fixed aC = data.positions[m_indexC].a;
    b2Vec2 vC = data.velocities[m_indexC].v;
    b2Fixed wC = data.velocities[m_indexC].w;

    const b2Fixed aD = data.positions[m_indexD].a;
    b2Vec2 vD = data.velocities[m_indexD].v;
    b2Fixed wD = data.velocities[m_indexD].w;

    const b2Rot qA(aA), qB(aB), qC(aC), qD(aD);

    m_mass = b2_fixedZero;

    if (m_typeA == e_revoluteJoint)
    {
        m_JvAC.SetZero();
        // The coordinate changes at wA - wC, so both factors are 1; the minus for C is applied
        // where the factors are used.
        m_JwA = b2_fixedOne;
        m_JwC = b2_fixedOne;
        m_mass += m_iA + m_iC;
    }
    else
    {
        // The slide axis is fixed in body C, so it turns with C's angle.
        const b2Vec2 u = b2Mul(qC, m_localAxisC);
        const b2Vec2 rC = b2Mul(qC, m_localAnchorC - m_lcC);
        const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_lcA);
        m_JvAC = u;
        // Cross products of arm and axis tell how much each body's spin moves its anchor along the
        // axis.
        m_JwC = b2Cross(rC, u);
        m_JwA = b2Cross(rA, u);
        m_mass += m_mC + m_mA + (m_iC * m_JwC) * m_JwC + (m_iA * m_JwA) * m_JwA;
    }

    if (m_typeB == e_revoluteJoint)
    {
        m_JvBD.SetZero();
        m_JwB = m_ratio;
        m_JwD = m_ratio;
        // The ratio counts twice, once in the speed and once in the impulse. A ratio of 2 with
        // inverse inertias 0.5 and 0 adds 2.
        m_mass += (m_ratio * m_ratio) * (m_iB + m_iD);
    }
    else
    {
        const b2Vec2 u = b2Mul(qD, m_localAxisD);
        const b2Vec2 rD = b2Mul(qD, m_localAnchorD - m_lcD);
        const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_lcB);
        m_JvBD = m_ratio * u;
        m_JwD = m_ratio * b2Cross(rD, u);
        m_JwB = m_ratio * b2Cross(rB, u);
        // m_JwD and m_JwB already contain the ratio, so only the linear masses are multiplied by
        // its square.
        m_mass += (m_ratio * m_ratio) * (m_mD + m_mB) + (m_iD * m_JwD) * m_JwD + (m_iB * m_JwB) * m_JwB;
    }

    // Zero means that none of the bodies can respond; a zero mass then yields zero impulses.
    m_mass = m_mass > b2_fixedZero ? m_mass.reciprocal() : b2_fixedZero;

    if (data.step.warmStarting)
    {
        m_impulse = m_impulse * data.step.dtRatio;

        vA += (m_mA * m_impulse) * m_JvAC;
        wA += (m_iA * m_impulse) * m_JwA;
        vB += (m_mB * m_impulse) * m_JvBD;
        wB += (m_iB * m_impulse) * m_JwB;
        // The ground sides take the opposite sign, as each coordinate measures A against C or B
        // against D.
        vC -= (m_mC * m_impulse) * m_JvAC;
        wC -= (m_iC * m_impulse) * m_JwC;
        vD -= (m_mD * m_impulse) * m_JvBD;
        wD -= (m_iD * m_impulse) * m_JwD;
    }
    else
    {
        m_impulse = b2_fixedZero;
    }

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
    data.velocities[m_indexC].v = vC;
    data.velocities[m_indexC].w = wC;
    data.velocities[m_indexD].v = vD;
    data.velocities[m_indexD].w = wD;
}

void b2GearJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    if (!IsCoupled())
        return;

    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;
    b2Vec2 vC = data.velocities[m_indexC].v;
    b2Fixed wC = data.velocities[m_indexC].w;
    b2Vec2 vD = data.velocities[m_indexD].v;
    b2Fixed wD = data.velocities[m_indexD].w;

    // Rate of change of the coupled sum, which should be zero. For two revolute joints with ratio
    // 2, still grounds, wA 3 and wB 1, it is 5.
    b2Fixed Cdot = b2Dot(m_JvAC, vA - vC) + b2Dot(m_JvBD, vB - vD);
    Cdot += (m_JwA * wA - m_JwC * wC) + (m_JwB * wB - m_JwD * wD);

    // Continuing that case with inverse inertias of 1 for A and B and 0 for the grounds, m_mass is
    // 0.2 and the impulse -1. Then wA becomes 2 and wB -1, and 2 + 2 × (-1) is 0.
    const b2Fixed impulse = (-m_mass) * Cdot;
    m_impulse += impulse;

    vA += (m_mA * impulse) * m_JvAC;
    wA += (m_iA * impulse) * m_JwA;
    vB += (m_mB * impulse) * m_JvBD;
    wB += (m_iB * impulse) * m_JwB;
    vC -= (m_mC * impulse) * m_JvAC;
    wC -= (m_iC * impulse) * m_JwC;
    vD -= (m_mD * impulse) * m_JvBD;
    wD -= (m_iD * impulse) * m_JwD;

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
    data.velocities[m_indexC].v = vC;
    data.velocities[m_indexC].w = wC;
    data.velocities[m_indexD].v = vD;
    data.velocities[m_indexD].w = wD;
}

bool b2GearJoint::SolvePositionConstraints(const b2SolverData& data)
{
    if (!IsCoupled())
        return true;

    b2Vec2 cA = data.positions[m_indexA].c;
    b2Fixed aA = data.positions[m_indexA].a;
    b2Vec2 cB = data.positions[m_indexB].c;
    b2Fixed aB = data.positions[m_indexB].a;
    b2Vec2 cC = data.positions[m_indexC].c;
    b2Fixed aC = data.positions[m_indexC].a;
    b2Vec2 cD = data.positions[m_indexD].c;
    b2Fixed aD = data.positions[m_indexD].a;

    // Rotations come from the current angles, which earlier position corrections may have changed
    // since the velocity pass.
    const b2Rot qA(aA), qB(aB), qC(aC), qD(aD);

    b2Fixed coordinateA, coordinateB;
    b2Vec2 JvAC, JvBD;
    b2Fixed JwA, JwB, JwC, JwD;
    b2Fixed mass;

    if (m_typeA == e_revoluteJoint)
    {
        JvAC.SetZero();
        JwA = b2_fixedOne;
        JwC = b2_fixedOne;
        mass += m_iA + m_iC;
        // Same formula as in readSide, so it can be compared with m_constant.
        coordinateA = aA - aC - m_referenceAngleA;
    }
    else
    {
        const b2Vec2 u = b2Mul(qC, m_localAxisC);
        const b2Vec2 rC = b2Mul(qC, m_localAnchorC - m_lcC);
        const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_lcA);
        JvAC = u;
        JwC = b2Cross(rC, u);
        JwA = b2Cross(rA, u);
        mass += m_mC + m_mA + (m_iC * JwC) * JwC + (m_iA * JwA) * JwA;

        // Positions in the solver are mass centres, so both points are taken relative to C's
        // centre. The offset cancels in pA - pC, which gives the same coordinate as readSide gets
        // from body origins.
        const b2Vec2 pC = m_localAnchorC - m_lcC;
        const b2Vec2 pA = b2MulT(qC, rA + (cA - cC));
        coordinateA = b2Dot(pA - pC, m_localAxisC);
    }

    if (m_typeB == e_revoluteJoint)
    {
        JvBD.SetZero();
        JwB = m_ratio;
        JwD = m_ratio;
        mass += (m_ratio * m_ratio) * (m_iB + m_iD);
        // The ratio is left out here, unlike in JwB and JwD, because it is applied when C is
        // formed.
        coordinateB = aB - aD - m_referenceAngleB;
    }
    else
    {
        const b2Vec2 u = b2Mul(qD, m_localAxisD);
        const b2Vec2 rD = b2Mul(qD, m_localAnchorD - m_lcD);
        const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_lcB);
        JvBD = m_ratio * u;
        JwD = m_ratio * b2Cross(rD, u);
        JwB = m_ratio * b2Cross(rB, u);
        mass += (m_ratio * m_ratio) * (m_mD + m_mB) + (m_iD * JwD) * JwD + (m_iB * JwB) * JwB;

        const b2Vec2 pD = m_localAnchorD - m_lcD;
        const b2Vec2 pB = b2MulT(qD, rB + (cB - cD));
        coordinateB = b2Dot(pB - pD, m_localAxisD);
    }

    // Signed error of the coupling: coordinates 1 and 2 with ratio 3 against a constant of 6.5
    // give 0.5.
    const b2Fixed C = (coordinateA + m_ratio * coordinateB) - m_constant;

    // The position pass divides by the summed mass directly.
    b2Fixed impulse;
    // The division is skipped when no body can move.
    if (mass > b2_fixedZero)
        impulse = (-C) / mass;

    // Same signs as in the velocity pass, but applied to positions, so m_impulse and the reactions
    // stay untouched.
    cA += (m_mA * impulse) * JvAC;
    aA += (m_iA * impulse) * JwA;
    cB += (m_mB * impulse) * JvBD;
    aB += (m_iB * impulse) * JwB;
    cC -= (m_mC * impulse) * JvAC;
    aC -= (m_iC * impulse) * JwC;
    cD -= (m_mD * impulse) * JvBD;
    aD -= (m_iD * impulse) * JwD;

    data.positions[m_indexA].c = cA;
    data.positions[m_indexA].a = aA;
    data.positions[m_indexB].c = cB;
    data.positions[m_indexB].a = aB;
    data.positions[m_indexC].c = cC;
    data.positions[m_indexC].a = aC;
    data.positions[m_indexD].c = cD;
    data.positions[m_indexD].a = aD;

    // The gear adds no error of its own to the island's tolerance test.
    return true;
}
