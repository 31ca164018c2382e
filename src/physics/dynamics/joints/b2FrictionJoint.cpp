/*
 * Slows the relative sliding and turning of two bodies at a shared anchor, with a limit on force
 * and torque. InitVelocityConstraints caches body data, inverts the linear and angular mass terms
 * and applies last step's impulses. Each velocity pass then adds to those accumulated impulses,
 * clamps the totals and applies only the change. There is no position target, so drift is not
 * pulled back.
 */
#include "physics/dynamics/joints/b2FrictionJoint.h"

#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2TimeStep.h"

void b2FrictionJointDef::Initialize(b2Body* bA, b2Body* bB, const b2Vec2& anchor)
{
    bodyA = bA;
    bodyB = bB;
    localAnchorA = bodyA->GetLocalPoint(anchor);
    localAnchorB = bodyB->GetLocalPoint(anchor);
}

b2FrictionJoint::b2FrictionJoint(const b2FrictionJointDef* def)
    : b2Joint(def),
      m_localAnchorA(def->localAnchorA),
      m_localAnchorB(def->localAnchorB),
      m_maxForce(def->maxForce),
      m_maxTorque(def->maxTorque)
{
}

b2Vec2 b2FrictionJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

b2Vec2 b2FrictionJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

b2Vec2 b2FrictionJoint::GetReactionForce(b2Fixed inv_dt) const
{
    // Accumulated impulse over step time, so the size follows what the last solve needed, up to
    // the caps.
    return inv_dt * m_linearImpulse;
}

b2Fixed b2FrictionJoint::GetReactionTorque(b2Fixed inv_dt) const
{
    return inv_dt * m_angularImpulse;
}

void b2FrictionJoint::Dump() {}

void b2FrictionJoint::InitVelocityConstraints(const b2SolverData& data)
{
    CacheBodyData(&m_indexA, &m_indexB, &m_localCenterA, &m_localCenterB, &m_invMassA, &m_invMassB, &m_invIA,
                  &m_invIB);

    const b2Fixed aA = data.positions[m_indexA].a;
    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;

    const b2Fixed aB = data.positions[m_indexB].a;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Rot qA(aA), qB(aB);

    m_rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    m_rB = b2Mul(qB, m_localAnchorB - m_localCenterB);

    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;

    b2Mat22 K;
    // K maps an impulse at the anchor to the change in relative anchor velocity. With inverse
    // masses 1 and 1, rA zero, rB (0, 2) and inverse inertia 1 on B, ex.x is 6 and ey.y is 2: a
    // push along x also turns B.
    K.ex.x = mA + mB + (iA * m_rA.y) * m_rA.y + (iB * m_rB.y) * m_rB.y;
    K.ex.y = ((-iA) * m_rA.x) * m_rA.y - (iB * m_rB.x) * m_rB.y;
    K.ey.x = K.ex.y;
    K.ey.y = mA + mB + (iA * m_rA.x) * m_rA.x + (iB * m_rB.x) * m_rB.x;
    m_linearMass = K.GetInverse();

    m_angularMass = iA + iB;
    // When neither body can turn the sum is zero and stays so, which makes the angular impulse
    // zero.
    if (m_angularMass > b2_fixedZero)
        m_angularMass = m_angularMass.reciprocal();

    if (data.step.warmStarting)
    {
        m_linearImpulse.x = m_linearImpulse.x * data.step.dtRatio;
        m_linearImpulse.y = m_linearImpulse.y * data.step.dtRatio;
        m_angularImpulse = m_angularImpulse * data.step.dtRatio;

        // Reapplies the scaled impulses with the same signs as the solve pass: subtracted from A,
        // added to B.
        const b2Vec2 P = m_linearImpulse;
        vA -= mA * P;
        wA -= iA * (b2Cross(m_rA, P) + m_angularImpulse);
        vB += mB * P;
        wB += iB * (b2Cross(m_rB, P) + m_angularImpulse);
    }
    else
    {
        m_linearImpulse.SetZero();
        m_angularImpulse = b2_fixedZero;
    }

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

void b2FrictionJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;

    const b2Fixed h = data.step.dt;

    // Angular part first; the linear part sees its result.
    {
        const b2Fixed Cdot = wB - wA;
        b2Fixed impulse = (-m_angularMass) * Cdot;

        const b2Fixed oldImpulse = m_angularImpulse;
        const b2Fixed maxImpulse = h * m_maxTorque;
        // The total is clamped, not the increment, so later passes can take back an earlier
        // excess. With a limit of 5, an old total of 4 and an increment of 3, the total is 5 and
        // only 1 is applied.
        m_angularImpulse = b2Clamp(oldImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = m_angularImpulse - oldImpulse;

        wA -= iA * impulse;
        wB += iB * impulse;
    }

    {
        // Reads the wA and wB just changed by the angular part.
        const b2Vec2 Cdot = vB + b2Cross(wB, m_rB) - vA - b2Cross(wA, m_rA);
        b2Vec2 impulse = -b2Mul(m_linearMass, Cdot);

        const b2Vec2 oldImpulse = m_linearImpulse;
        m_linearImpulse += impulse;

        // Capped by length, so the direction of the impulse is kept.
        const b2Fixed maxImpulse = h * m_maxForce;
        // Comparing squares needs no root unless the cap is hit. With a cap of 5, a total of (6,
        // 8) has squared length 100 against 25 and becomes (3, 4).
        if (m_linearImpulse.LengthSquared() > maxImpulse * maxImpulse)
        {
            m_linearImpulse.Normalize();
            m_linearImpulse *= maxImpulse;
        }
        // Only the difference goes to the bodies, since the old total is already in their
        // velocities.
        impulse = m_linearImpulse - oldImpulse;

        vA -= mA * impulse;
        wA -= iA * b2Cross(m_rA, impulse);
        vB += mB * impulse;
        wB += iB * b2Cross(m_rB, impulse);
    }

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

bool b2FrictionJoint::SolvePositionConstraints(const b2SolverData&)
{
    // Reports success at once so that this joint never asks for more position passes.
    return true;
}
