/*
 * Holds two bodies together at a point and at a fixed relative angle, where the angle is either
 * rigid or, with a frequency above zero, a damped spring. InitVelocityConstraints builds the arms,
 * the inverted mass matrix and the spring terms, and applies the last step's impulse; the velocity
 * pass then iterates with them. The position pass rebuilds its matrix from the current angles and
 * corrects the remaining error directly. Both passes choose rigid or soft by the same frequency
 * test, and m_impulse carries the point impulse in x and y and the angular one in z.
 */
#include "physics/dynamics/joints/b2WeldJoint.h"

#include "physics/dynamics/b2Body.h"
#include "physics/common/b2Settings.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2TimeStep.h"

namespace
{

// Effective-mass matrix of the point and angle constraints, symmetric.
b2Mat33 weldMatrix(b2Fixed mA, b2Fixed mB, b2Fixed iA, b2Fixed iB, const b2Vec2& rA, const b2Vec2& rB)
{
    // The off-diagonal terms couple the point to the angle: a push at an anchor off the centre of
    // mass also turns the body. With all inverse masses and inertias 1, rA = (1, 0) and rB = (-1,
    // 0), the couplings cancel and the diagonal is 2, 4, 2.
    b2Mat33 K;
    K.ex.x = mA + mB + (rA.y * rA.y) * iA + (rB.y * rB.y) * iB;
    K.ey.x = ((-rA.y) * rA.x) * iA - (rB.y * rB.x) * iB;
    K.ez.x = (-rA.y) * iA - rB.y * iB;
    K.ex.y = K.ey.x;
    K.ey.y = mA + mB + (rA.x * rA.x) * iA + (rB.x * rB.x) * iB;
    K.ez.y = rA.x * iA + rB.x * iB;
    K.ex.z = K.ez.x;
    K.ey.z = K.ez.y;
    K.ez.z = iA + iB;
    return K;
}

}  // namespace

void b2WeldJointDef::Initialize(b2Body* bA, b2Body* bB, const b2Vec2& anchor)
{
    bodyA = bA;
    bodyB = bB;
    localAnchorA = bodyA->GetLocalPoint(anchor);
    localAnchorB = bodyB->GetLocalPoint(anchor);
    // The present relative angle becomes the rest angle, so the bodies must already be posed as
    // they are to be held. With A at 0.5 and B at 0.75 it is 0.25, and the angle error starts at
    // 0. Frequency and damping keep what the caller set.
    referenceAngle = bodyB->GetAngle() - bodyA->GetAngle();
}

b2WeldJoint::b2WeldJoint(const b2WeldJointDef* def)
    : b2Joint(def),
      m_frequencyHz(def->frequencyHz),
      m_dampingRatio(def->dampingRatio),
      m_localAnchorA(def->localAnchorA),
      m_localAnchorB(def->localAnchorB),
      m_referenceAngle(def->referenceAngle)
{
}

b2Vec2 b2WeldJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

b2Vec2 b2WeldJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

b2Vec2 b2WeldJoint::GetReactionForce(b2Fixed inv_dt) const
{
    return b2Vec2(inv_dt * m_impulse.x, inv_dt * m_impulse.y);
}

b2Fixed b2WeldJoint::GetReactionTorque(b2Fixed inv_dt) const
{
    return inv_dt * m_impulse.z;
}

void b2WeldJoint::Dump() {}

void b2WeldJoint::Write(b2StateStream* stream) const
{
    // Read takes the fields in this same order, so the two must change together. The arms and the
    // mass matrix are left out because InitVelocityConstraints rebuilds them.
    b2Joint::Write(stream);
    stream->WriteFixed(m_frequencyHz);
    stream->WriteFixed(m_dampingRatio);
    stream->WriteFixed(m_bias);
    stream->WriteVec2(m_localAnchorA);
    stream->WriteVec2(m_localAnchorB);
    stream->WriteFixed(m_referenceAngle);
    stream->WriteFixed(m_gamma);
    stream->WriteFixed(m_impulse.x);
    stream->WriteFixed(m_impulse.y);
    stream->WriteFixed(m_impulse.z);
}

void b2WeldJoint::Read(b2StateStream* stream)
{
    const BaseRecord base = ReadBase(stream);
    const b2Fixed frequencyHz = stream->ReadFixed();
    const b2Fixed dampingRatio = stream->ReadFixed();
    const b2Fixed bias = stream->ReadFixed();
    const b2Vec2 localAnchorA = stream->ReadVec2();
    const b2Vec2 localAnchorB = stream->ReadVec2();
    const b2Fixed referenceAngle = stream->ReadFixed();
    const b2Fixed gamma = stream->ReadFixed();
    b2Vec3 impulse;
    impulse.x = stream->ReadFixed();
    impulse.y = stream->ReadFixed();
    impulse.z = stream->ReadFixed();
    // Nothing has been assigned to the joint up to here, so a failed read leaves it unchanged.
    if (stream->HasFailed())
        return;

    ApplyBase(base);
    m_frequencyHz = frequencyHz;
    m_dampingRatio = dampingRatio;
    m_bias = bias;
    m_localAnchorA = localAnchorA;
    m_localAnchorB = localAnchorB;
    m_referenceAngle = referenceAngle;
    m_gamma = gamma;
    m_impulse = impulse;
}

void b2WeldJoint::InitVelocityConstraints(const b2SolverData& data)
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

    const b2Mat33 K = weldMatrix(mA, mB, iA, iB, m_rA, m_rB);

    if (m_frequencyHz > b2_fixedZero)
    {
        // The soft joint solves point and angle separately, so it needs only the 2×2 point block
        // inverted and a single number for the angle in ez.z.
        K.GetInverse22(&m_mass);

        b2Fixed invM = iA + iB;
        // Rotational effective mass without the spring, which ComputeSpring needs before it can
        // supply gamma. Zero when neither body can rotate.
        const b2Fixed m = invM > b2_fixedZero ? invM.reciprocal() : b2_fixedZero;

        const b2Fixed C = aB - aA - m_referenceAngle;
        ComputeSpring(m, C, m_frequencyHz, m_dampingRatio, data.step.dt, &m_gamma, &m_bias);

        // Gamma softens the angle by adding to the inverse mass: inertias 1 and 1 with gamma 2
        // give 4, so ez.z is 0.25 instead of 0.5.
        invM += m_gamma;
        m_mass.ez.z = invM != b2_fixedZero ? invM.reciprocal() : b2_fixedZero;
    }
    else
    {
        // The rigid joint solves all three rows together and has no spring, so gamma and bias are
        // cleared.
        K.GetSymInverse33(&m_mass);
        m_gamma = b2_fixedZero;
        m_bias = b2_fixedZero;
    }

    if (data.step.warmStarting)
    {
        // Scale the last step's impulse to this time step.
        m_impulse.x = m_impulse.x * data.step.dtRatio;
        m_impulse.y = m_impulse.y * data.step.dtRatio;
        m_impulse.z = m_impulse.z * data.step.dtRatio;

        const b2Vec2 P(m_impulse.x, m_impulse.y);

        vA -= mA * P;
        // The point impulse turns a body through its arm, while the angular impulse acts on the
        // spin directly; A takes both with the opposite sign to B.
        wA -= iA * (b2Cross(m_rA, P) + m_impulse.z);

        vB += mB * P;
        wB += iB * (b2Cross(m_rB, P) + m_impulse.z);
    }
    else
    {
        // Without warm starting the total must begin at zero, since the velocity pass adds to it
        // and the soft angle reads it back.
        m_impulse.SetZero();
    }

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

void b2WeldJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;

    if (m_frequencyHz > b2_fixedZero)
    {
        // Soft angle first, then the rigid point with the updated spin.
        const b2Fixed Cdot2 = wB - wA;

        // The gamma term feeds the total so far back in, so iterations settle instead of adding
        // the spring again. With ez.z 0.25, gamma 2, bias 1, Cdot2 1 and a zero total the impulse
        // is -0.5; inertias of 1 bring Cdot2 to 0, and the next sum 0 + 1 - 1 asks for nothing
        // more.
        const b2Fixed impulse2 = (-m_mass.ez.z) * (Cdot2 + m_bias + m_gamma * m_impulse.z);
        m_impulse.z += impulse2;

        wA -= iA * impulse2;
        wB += iB * impulse2;

        // Must use the spins just changed by the spring. Solving the point last leaves it
        // satisfied at the end of the iteration, while the angle may be disturbed again.
        const b2Vec2 Cdot1 = vB + b2Cross(wB, m_rB) - vA - b2Cross(wA, m_rA);

        const b2Vec2 impulse1 = -b2Mul22(m_mass, Cdot1);
        m_impulse.x += impulse1.x;
        m_impulse.y += impulse1.y;

        const b2Vec2 P = impulse1;

        vA -= mA * P;
        wA -= iA * b2Cross(m_rA, P);

        vB += mB * P;
        wB += iB * b2Cross(m_rB, P);
    }
    else
    {
        const b2Vec2 Cdot1 = vB + b2Cross(wB, m_rB) - vA - b2Cross(wA, m_rA);
        const b2Fixed Cdot2 = wB - wA;
        const b2Vec3 Cdot(Cdot1.x, Cdot1.y, Cdot2);

        const b2Vec3 impulse = -b2Mul(m_mass, Cdot);
        // The total is not clamped: a weld may push, pull and twist either way.
        m_impulse += impulse;

        const b2Vec2 P(impulse.x, impulse.y);

        vA -= mA * P;
        wA -= iA * (b2Cross(m_rA, P) + impulse.z);

        vB += mB * P;
        wB += iB * (b2Cross(m_rB, P) + impulse.z);
    }

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

bool b2WeldJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2Vec2 cA = data.positions[m_indexA].c;
    b2Fixed aA = data.positions[m_indexA].a;
    b2Vec2 cB = data.positions[m_indexB].c;
    b2Fixed aB = data.positions[m_indexB].a;

    const b2Rot qA(aA), qB(aB);

    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;

    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);

    bool positionSettled;
    b2Fixed angularError;

    // Built afresh because the angles, and with them the arms, may have changed since the velocity
    // set-up.
    const b2Mat33 K = weldMatrix(mA, mB, iA, iB, rA, rB);

    if (m_frequencyHz > b2_fixedZero)
    {
        // The spring owns the angle; only the point is corrected here.
        const b2Vec2 C1 = cB + rB - cA - rA;

        positionSettled = C1.LengthAtMost(b2_linearSlop);
        // Zero keeps the spring's deflection from counting as an unsettled position in the final
        // test.
        angularError = b2_fixedZero;

        // For two unit masses without rotation K is 2 on the diagonal, so an error of 0.1 in x
        // gives P.x = -0.05: A moves by 0.05, B by -0.05, and the gap closes.
        const b2Vec2 P = -K.Solve22(C1);

        cA -= mA * P;
        aA -= iA * b2Cross(rA, P);

        cB += mB * P;
        aB += iB * b2Cross(rB, P);
    }
    else
    {
        const b2Vec2 C1 = cB + rB - cA - rA;
        // The difference is not wrapped, so a full extra turn of B counts as an error of 2π.
        const b2Fixed C2 = aB - aA - m_referenceAngle;

        positionSettled = C1.LengthAtMost(b2_linearSlop);
        angularError = b2Abs(C2);

        const b2Vec3 C(C1.x, C1.y, C2);

        const b2Vec3 impulse = -K.Solve33(C);
        const b2Vec2 P(impulse.x, impulse.y);

        cA -= mA * P;
        aA -= iA * (b2Cross(rA, P) + impulse.z);

        cB += mB * P;
        aB += iB * (b2Cross(rB, P) + impulse.z);
    }

    data.positions[m_indexA].c = cA;
    data.positions[m_indexA].a = aA;
    data.positions[m_indexB].c = cB;
    data.positions[m_indexB].a = aB;

    // Both errors were measured before this pass's correction, so a joint that has just been
    // corrected can still report unsettled.
    return positionSettled && angularError <= b2_angularSlop;
}
