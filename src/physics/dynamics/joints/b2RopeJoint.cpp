/*
 * Solves a one-sided distance constraint: the anchors may approach freely, and an impulse pulls
 * them together once they would pass the maximum length. InitVelocityConstraints measures the rope
 * and sets its direction, arms and effective mass, which the velocity and position passes then
 * read, so it must run first in every step. The accumulated impulse survives between steps to warm
 * start the next one, and is part of the state record.
 */
#include "physics/dynamics/joints/b2RopeJoint.h"

#include "physics/dynamics/b2Body.h"
#include "physics/common/b2Settings.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2TimeStep.h"

b2RopeJoint::b2RopeJoint(const b2RopeJointDef* def)
    : b2Joint(def),
      m_localAnchorA(def->localAnchorA),
      m_localAnchorB(def->localAnchorB),
      m_maxLength(def->maxLength)
{
}

b2Vec2 b2RopeJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

b2Vec2 b2RopeJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

b2Vec2 b2RopeJoint::GetReactionForce(b2Fixed inv_dt) const
{
    // The velocity pass keeps m_impulse at or below zero and m_u points from A to B, so the force
    // on B points back towards A.
    return (inv_dt * m_impulse) * m_u;
}

b2Fixed b2RopeJoint::GetReactionTorque(b2Fixed) const
{
    return b2_fixedZero;
}

void b2RopeJoint::Dump() {}

void b2RopeJoint::Write(b2StateStream* stream) const
{
    b2Joint::Write(stream);
    stream->WriteVec2(m_localAnchorA);
    stream->WriteVec2(m_localAnchorB);
    stream->WriteFixed(m_maxLength);
    stream->WriteFixed(m_length);
    stream->WriteFixed(m_impulse);
}

void b2RopeJoint::Read(b2StateStream* stream)
{
    // Everything is read into locals first, in the order Write uses, so a failed stream leaves the
    // joint as it was.
    const BaseRecord base = ReadBase(stream);
    const b2Vec2 localAnchorA = stream->ReadVec2();
    const b2Vec2 localAnchorB = stream->ReadVec2();
    const b2Fixed maxLength = stream->ReadFixed();
    const b2Fixed length = stream->ReadFixed();
    const b2Fixed impulse = stream->ReadFixed();
    if (stream->HasFailed())
        return;

    ApplyBase(base);
    m_localAnchorA = localAnchorA;
    m_localAnchorB = localAnchorB;
    m_maxLength = maxLength;
    m_length = length;
    m_impulse = impulse;
}

void b2RopeJoint::InitVelocityConstraints(const b2SolverData& data)
{
    CacheBodyData(&m_indexA, &m_indexB, &m_localCenterA, &m_localCenterB, &m_invMassA, &m_invMassB, &m_invIA,
                  &m_invIB);

    const b2Vec2 cA = data.positions[m_indexA].c;
    const b2Fixed aA = data.positions[m_indexA].a;
    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;

    const b2Vec2 cB = data.positions[m_indexB].c;
    const b2Fixed aB = data.positions[m_indexB].a;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Rot qA(aA), qB(aB);

    m_rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    m_rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    m_u = cB + m_rB - cA - m_rA;

    m_length = m_u.Length();

    // A rope exactly at its maximum length counts as inactive. The solve passes decide from the
    // lengths themselves, not from this state.
    m_state = m_maxLength < m_length ? e_atUpperLimit : e_inactiveLimit;

    if (m_length <= b2_linearSlop)
    {
        // No usable direction: nothing to solve this step.
        m_u.SetZero();
        // With zero mass both later passes compute a zero impulse; clearing m_impulse also keeps
        // an old pull from being reused along a new direction.
        m_mass = b2_fixedZero;
        m_impulse = b2_fixedZero;
        return;
    }

    m_u = m_length.reciprocal() * m_u;

    const b2Fixed crA = b2Cross(m_rA, m_u);
    const b2Fixed crB = b2Cross(m_rB, m_u);
    const b2Fixed invMass = m_invMassA + (m_invIA * crA) * crA + m_invMassB + (m_invIB * crB) * crB;

    // With inverse masses 1 and 1 and no rotational part, invMass is 2 and m_mass 0.5. Zero covers
    // two bodies that no impulse can move.
    m_mass = invMass != b2_fixedZero ? invMass.reciprocal() : b2_fixedZero;

    if (data.step.warmStarting)
    {
        // Scale the last step's impulse to this time step.
        m_impulse = m_impulse * data.step.dtRatio;

        const b2Vec2 P = m_impulse * m_u;
        vA -= m_invMassA * P;
        wA -= m_invIA * b2Cross(m_rA, P);
        vB += m_invMassB * P;
        wB += m_invIB * b2Cross(m_rB, P);
    }
    else
    {
        m_impulse = b2_fixedZero;
    }

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

void b2RopeJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Vec2 vpA = vA + b2Cross(wA, m_rA);
    const b2Vec2 vpB = vB + b2Cross(wB, m_rB);
    const b2Fixed C = m_length - m_maxLength;
    b2Fixed Cdot = b2Dot(m_u, vpB - vpA);

    // While slack, only stop the part of the motion that would overstretch
    // the rope within this step.
    if (C < b2_fixedZero)
        Cdot += data.step.inv_dt * C;

    b2Fixed impulse = (-m_mass) * Cdot;
    const b2Fixed oldImpulse = m_impulse;
    // The clamp applies to the running total, so a later iteration may take back part of an
    // earlier pull, but the rope cannot push. With maximum 5, length 4 and inv_dt 60, a separating
    // speed of 70 becomes 10 and is braked; a speed of 50 becomes -10, and a zero total stays 0.
    m_impulse = b2Min(b2_fixedZero, m_impulse + impulse);
    impulse = m_impulse - oldImpulse;

    const b2Vec2 P = impulse * m_u;
    vA -= m_invMassA * P;
    wA -= m_invIA * b2Cross(m_rA, P);
    vB += m_invMassB * P;
    wB += m_invIB * b2Cross(m_rB, P);

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

bool b2RopeJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2Vec2 cA = data.positions[m_indexA].c;
    b2Fixed aA = data.positions[m_indexA].a;
    b2Vec2 cB = data.positions[m_indexB].c;
    b2Fixed aB = data.positions[m_indexB].a;

    const b2Rot qA(aA), qB(aB);

    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    b2Vec2 u = cB + rB - cA - rA;

    const b2Fixed length = u.Normalize();
    // A slack rope gives 0 and so no correction; the upper bound limits how much stretch one
    // iteration removes.
    const b2Fixed C = b2Clamp(length - m_maxLength, b2_fixedZero, b2_maxLinearCorrection);

    // With m_mass 0.5 and C 0.1 the impulse is -0.05: two unit masses without rotation each move
    // 0.05 towards the other.
    const b2Fixed impulse = (-m_mass) * C;
    const b2Vec2 P = impulse * u;

    cA -= m_invMassA * P;
    aA -= m_invIA * b2Cross(rA, P);
    cB += m_invMassB * P;
    aB += m_invIB * b2Cross(rB, P);

    data.positions[m_indexA].c = cA;
    data.positions[m_indexA].a = aA;
    data.positions[m_indexB].c = cB;
    data.positions[m_indexB].a = aB;

    // Judged on the length before this correction; a slack rope gives a negative difference and
    // passes.
    return length - m_maxLength < b2_linearSlop;
}
