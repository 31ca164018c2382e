/*
 * Lets body B slide along an axis fixed in body A while holding the sideways offset and relative
 * angle, with an optional motor and translation limits. InitVelocityConstraints computes the axes,
 * lever arms and mass matrix, picks the limit state and applies the stored impulses.
 * SolveVelocityConstraints solves the motor first and then the constraint rows together, and
 * SolvePositionConstraints removes remaining drift from the positions. Both solver passes use
 * indices and masses cached by the init call, so it must run first. In m_impulse, x is the
 * sideways impulse, y the angular one and z the limit impulse along the axis.
 */
#include "physics/dynamics/joints/b2PrismaticJoint.h"

#include "physics/dynamics/b2Body.h"
#include "physics/common/b2Settings.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2TimeStep.h"

namespace
{

// Limits closer than twice the linear slop count as one fixed translation.
constexpr b2Fixed kEqualTranslationRange = b2Fixed::fromRaw(653);

// The effective-mass matrix of the perpendicular, angular and axial rows.
b2Mat33 prismaticMatrix(b2Fixed mA, b2Fixed mB, b2Fixed iA, b2Fixed iB, b2Fixed s1, b2Fixed s2, b2Fixed a1,
                        b2Fixed a2)
{
    // The s values are lever arms for the sideways direction and the a values for the sliding
    // axis. The first arm of each pair belongs to body A.
    const b2Fixed k11 = mA + mB + (iA * s1) * s1 + (iB * s2) * s2;
    const b2Fixed k12 = iA * s1 + iB * s2;
    const b2Fixed k13 = (iA * s1) * a1 + (iB * s2) * a2;
    b2Fixed k22 = iA + iB;
    // With both inverse inertias zero, k12 and k23 are zero as well, so the middle row becomes (0,
    // 1, 0). Its impulse is later multiplied by zero inertia and turns nothing.
    if (k22 == b2_fixedZero)
    {
        // Both bodies without rotation: keep the angular row solvable.
        k22 = b2_fixedOne;
    }
    const b2Fixed k23 = iA * a1 + iB * a2;
    const b2Fixed k33 = mA + mB + (iA * a1) * a1 + (iB * a2) * a2;

    // The matrix is symmetric, so the same three vectors serve as rows or columns.
    return b2Mat33(b2Vec3(k11, k12, k13), b2Vec3(k12, k22, k23), b2Vec3(k13, k23, k33));
}

}  // namespace

void b2PrismaticJointDef::Initialize(b2Body* bA, b2Body* bB, const b2Vec2& anchor, const b2Vec2& axis)
{
    bodyA = bA;
    bodyB = bB;
    localAnchorA = bodyA->GetLocalPoint(anchor);
    localAnchorB = bodyB->GetLocalPoint(anchor);
    // The axis is stored in A's frame and therefore turns with A. Its length does not matter here,
    // as the constructor normalizes it.
    localAxisA = bodyA->GetLocalVector(axis);
    referenceAngle = bodyB->GetAngle() - bodyA->GetAngle();
}

b2PrismaticJoint::b2PrismaticJoint(const b2PrismaticJointDef* def)
    : b2Joint(def),
      m_localAnchorA(def->localAnchorA),
      m_localAnchorB(def->localAnchorB),
      m_localXAxisA(def->localAxisA),
      m_referenceAngle(def->referenceAngle),
      m_lowerTranslation(def->lowerTranslation),
      m_upperTranslation(def->upperTranslation),
      m_maxMotorForce(def->maxMotorForce),
      m_motorSpeed(def->motorSpeed),
      m_enableLimit(def->enableLimit),
      m_enableMotor(def->enableMotor)
{
    // Dot products with this axis are read as distances and speeds, so it must have unit length.
    m_localXAxisA.Normalize();
    // A quarter turn counterclockwise gives the sideways direction: (1, 0) becomes (0, 1).
    m_localYAxisA = b2Vec2(-m_localXAxisA.y, m_localXAxisA.x);
}

b2Vec2 b2PrismaticJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

b2Vec2 b2PrismaticJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

b2Vec2 b2PrismaticJoint::GetReactionForce(b2Fixed inv_dt) const
{
    // The axes are the world directions from the latest InitVelocityConstraints. Motor and limit
    // both push along the sliding axis, so their impulses add up.
    const b2Vec2 impulse = m_impulse.x * m_perp + (m_motorImpulse + m_impulse.z) * m_axis;
    return inv_dt * impulse;
}

b2Fixed b2PrismaticJoint::GetReactionTorque(b2Fixed inv_dt) const
{
    return inv_dt * m_impulse.y;
}

b2Fixed b2PrismaticJoint::GetJointTranslation() const
{
    const b2Vec2 pA = m_bodyA->GetWorldPoint(m_localAnchorA);
    const b2Vec2 pB = m_bodyB->GetWorldPoint(m_localAnchorB);
    const b2Vec2 axis = m_bodyA->GetWorldVector(m_localXAxisA);
    // For an axis of (1, 0) and anchors at (1, 0) and (4, 2) the translation is 3. The sideways 2
    // does not count.
    return b2Dot(pB - pA, axis);
}

void b2PrismaticJoint::EnableLimit(bool flag)
{
    if (flag == m_enableLimit)
        return;
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
    m_enableLimit = flag;
    // The stored limit impulse belongs to the old setting. Left in place, it could be applied
    // again by the next warm start.
    m_impulse.z = b2_fixedZero;
}

void b2PrismaticJoint::SetLimits(b2Fixed lower, b2Fixed upper)
{
    if (lower == m_lowerTranslation && upper == m_upperTranslation)
        return;
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
    m_lowerTranslation = lower;
    m_upperTranslation = upper;
    // The impulse was built up against the old bounds, so it is dropped for the new ones.
    m_impulse.z = b2_fixedZero;
}

void b2PrismaticJoint::EnableMotor(bool flag)
{
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
    // m_motorImpulse is not touched here; InitVelocityConstraints clears it when the motor is off.
    m_enableMotor = flag;
}

void b2PrismaticJoint::SetMotorSpeed(b2Fixed speed)
{
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
    m_motorSpeed = speed;
}

void b2PrismaticJoint::SetMaxMotorForce(b2Fixed force)
{
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
    m_maxMotorForce = force;
}

void b2PrismaticJoint::Dump() {}

void b2PrismaticJoint::Write(b2StateStream* stream) const
{
    // The base record goes first, and the fields after it must keep the order in which Read takes
    // them. World axes, lever arms and masses are left out because InitVelocityConstraints
    // recomputes them.
    b2Joint::Write(stream);
    stream->WriteVec2(m_localAnchorA);
    stream->WriteVec2(m_localAnchorB);
    stream->WriteVec2(m_localXAxisA);
    stream->WriteVec2(m_localYAxisA);
    stream->WriteFixed(m_referenceAngle);
    // The impulses are part of the state: without them a restored joint would warm start
    // differently from the one that was saved.
    stream->WriteFixed(m_impulse.x);
    stream->WriteFixed(m_impulse.y);
    stream->WriteFixed(m_impulse.z);
    stream->WriteFixed(m_motorImpulse);
    stream->WriteFixed(m_lowerTranslation);
    stream->WriteFixed(m_upperTranslation);
    stream->WriteFixed(m_maxMotorForce);
    stream->WriteFixed(m_motorSpeed);
    stream->WriteBool(m_enableLimit);
    stream->WriteBool(m_enableMotor);
    // The limit state is stored because InitVelocityConstraints compares it with the new state to
    // decide whether the limit impulse survives.
    stream->WriteByte(static_cast<uint8_t>(m_limitState));
}

void b2PrismaticJoint::Read(b2StateStream* stream)
{
    // Everything is read into locals first, so a short or invalid record leaves the joint
    // unchanged.
    const BaseRecord base = ReadBase(stream);
    const b2Vec2 localAnchorA = stream->ReadVec2();
    const b2Vec2 localAnchorB = stream->ReadVec2();
    const b2Vec2 localXAxisA = stream->ReadVec2();
    const b2Vec2 localYAxisA = stream->ReadVec2();
    const b2Fixed referenceAngle = stream->ReadFixed();
    b2Vec3 impulse;
    impulse.x = stream->ReadFixed();
    impulse.y = stream->ReadFixed();
    impulse.z = stream->ReadFixed();
    const b2Fixed motorImpulse = stream->ReadFixed();
    const b2Fixed lowerTranslation = stream->ReadFixed();
    const b2Fixed upperTranslation = stream->ReadFixed();
    const b2Fixed maxMotorForce = stream->ReadFixed();
    const b2Fixed motorSpeed = stream->ReadFixed();
    const bool enableLimit = stream->ReadBool();
    const bool enableMotor = stream->ReadBool();
    const uint8_t limitState = stream->ReadByte();
    // Only the four states exist; any other byte is a corrupt record.
    if (!stream->HasFailed() && limitState > e_equalLimits)
        stream->SetFailed();
    if (stream->HasFailed())
        return;

    ApplyBase(base);
    m_localAnchorA = localAnchorA;
    m_localAnchorB = localAnchorB;
    m_localXAxisA = localXAxisA;
    m_localYAxisA = localYAxisA;
    m_referenceAngle = referenceAngle;
    m_impulse = impulse;
    m_motorImpulse = motorImpulse;
    m_lowerTranslation = lowerTranslation;
    m_upperTranslation = upperTranslation;
    m_maxMotorForce = maxMotorForce;
    m_motorSpeed = motorSpeed;
    m_enableLimit = enableLimit;
    m_enableMotor = enableMotor;
    // The cast relies on the range check above, which has already rejected bytes beyond
    // e_equalLimits.
    m_limitState = static_cast<b2LimitState>(limitState);
}

void b2PrismaticJoint::InitVelocityConstraints(const b2SolverData& data)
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

    const b2Rot qA(aA);
    const b2Rot qB(aB);

    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    // This vector runs from the anchor on A to the anchor on B.
    const b2Vec2 d = (cB - cA) + rB - rA;

    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;

    m_axis = b2Mul(qA, m_localXAxisA);
    // A's arm reaches from its centre to the anchor on B, hence d + rA. The axis turns with A, so
    // A's rotation moves the axis at that point.
    m_a1 = b2Cross(d + rA, m_axis);
    m_a2 = b2Cross(rB, m_axis);

    m_motorMass = mA + mB + (iA * m_a1) * m_a1 + (iB * m_a2) * m_a2;
    // If neither body can move along the axis the sum stays 0, and the motor then produces no
    // impulse.
    if (m_motorMass > b2_fixedZero)
        m_motorMass = m_motorMass.reciprocal();

    m_perp = b2Mul(qA, m_localYAxisA);
    m_s1 = b2Cross(d + rA, m_perp);
    m_s2 = b2Cross(rB, m_perp);

    m_K = prismaticMatrix(mA, mB, iA, iB, m_s1, m_s2, m_a1, m_a2);

    if (m_enableLimit)
    {
        const b2Fixed jointTranslation = b2Dot(m_axis, d);
        // This test comes first because bounds that nearly meet act as a two-sided lock, which
        // needs no choice between lower and upper.
        if (b2Abs(m_upperTranslation - m_lowerTranslation) <= kEqualTranslationRange)
        {
            m_limitState = e_equalLimits;
        }
        else if (jointTranslation <= m_lowerTranslation)
        {
            // Staying at the same limit keeps the impulse for warm starting. Arriving from another
            // state clears it, since the lower limit only allows z >= 0 and the upper only z <= 0.
            if (m_limitState != e_atLowerLimit)
            {
                m_limitState = e_atLowerLimit;
                m_impulse.z = b2_fixedZero;
            }
        }
        else if (jointTranslation >= m_upperTranslation)
        {
            if (m_limitState != e_atUpperLimit)
            {
                m_limitState = e_atUpperLimit;
                m_impulse.z = b2_fixedZero;
            }
        }
        else
        {
            m_limitState = e_inactiveLimit;
            m_impulse.z = b2_fixedZero;
        }
    }
    else
    {
        m_limitState = e_inactiveLimit;
        m_impulse.z = b2_fixedZero;
    }

    if (!m_enableMotor)
        m_motorImpulse = b2_fixedZero;

    m_invDet22 = m_K.InverseDet22();
    // The 3x3 terms are needed only while a limit acts. SolveVelocityConstraints repeats this
    // exact condition before using them, so the two tests must stay the same.
    if (m_enableLimit && m_limitState != e_inactiveLimit)
    {
        m_eyCrossEz = m_K.CrossEyEz();
        m_invDet33 = m_K.InverseDet33(m_eyCrossEz);
    }

    if (data.step.warmStarting)
    {
        // Scaling happens after the limit and motor resets above, so cleared impulses remain zero.
        m_impulse *= data.step.dtRatio;
        m_motorImpulse = m_motorImpulse * data.step.dtRatio;

        const b2Fixed f = m_motorImpulse + m_impulse.z;
        const b2Vec2 P = m_impulse.x * m_perp + f * m_axis;
        // The angular impulse on each body is the sideways part times its arm, plus the pure
        // angular part, plus the axial part times its arm.
        const b2Fixed LA = m_impulse.x * m_s1 + m_impulse.y + f * m_a1;
        const b2Fixed LB = m_impulse.x * m_s2 + m_impulse.y + f * m_a2;

        vA -= mA * P;
        wA -= iA * LA;

        vB += mB * P;
        wB += iB * LB;
    }
    else
    {
        // Later iterations add to these totals and clamp them, so they must start from what has
        // been applied, which is nothing here.
        m_impulse.SetZero();
        m_motorImpulse = b2_fixedZero;
    }

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

void b2PrismaticJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;

    // With equal limits the translation is locked, and a motor would only work against the lock.
    if (m_enableMotor && m_limitState != e_equalLimits)
    {
        // This is the speed of B relative to A along the axis, including what the rotations
        // contribute at the arms.
        const b2Fixed Cdot = b2Dot(m_axis, vB - vA) + m_a2 * wB - m_a1 * wA;
        b2Fixed impulse = m_motorMass * (m_motorSpeed - Cdot);
        const b2Fixed oldImpulse = m_motorImpulse;
        const b2Fixed maxImpulse = data.step.dt * m_maxMotorForce;
        // With a maximum of 1, an old total of 0.8 and a new impulse of 0.5, the total becomes 1
        // and only 0.2 is applied below.
        m_motorImpulse = b2Clamp(oldImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = m_motorImpulse - oldImpulse;

        const b2Vec2 P = impulse * m_axis;
        const b2Fixed LA = impulse * m_a1;
        const b2Fixed LB = impulse * m_a2;

        vA -= mA * P;
        wA -= iA * LA;

        vB += mB * P;
        wB += iB * LB;
    }

    // This is computed after the motor step, so the constraint rows correct any disturbance the
    // motor has just caused.
    const b2Vec2 Cdot1(b2Dot(m_perp, vB - vA) + m_s2 * wB - m_s1 * wA, wB - wA);

    if (m_enableLimit && m_limitState != e_inactiveLimit)
    {
        const b2Fixed Cdot2 = b2Dot(m_axis, vB - vA) + m_a2 * wB - m_a1 * wA;

        // The old totals are kept so that the real change can be found after clamping.
        const b2Vec3 f1 = m_impulse;
        const b2Vec3 df = m_K.Solve33(b2Vec3(-Cdot1.x, -Cdot1.y, -Cdot2), m_eyCrossEz, m_invDet33);
        m_impulse += df;

        // At the lower limit the joint may only push B forward along the axis, and at the upper
        // limit only back. Clamping the total keeps the limit from pulling. Equal limits are not
        // clamped, as they hold in both directions.
        if (m_limitState == e_atLowerLimit)
            m_impulse.z = b2Max(m_impulse.z, b2_fixedZero);
        else if (m_limitState == e_atUpperLimit)
            m_impulse.z = b2Min(m_impulse.z, b2_fixedZero);

        // Re-solve the first two rows with the clamped limit impulse fixed.
        const b2Fixed dz = m_impulse.z - f1.z;
        // The axial change dz also alters the sideways and angular velocities through the third
        // column of K. That effect is moved to the right-hand side before the 2x2 solve.
        const b2Vec2 b(-Cdot1.x - dz * m_K.ez.x, -Cdot1.y - dz * m_K.ez.y);
        // The solve gives a change relative to the old totals, so these are added back.
        const b2Vec2 f2r = m_K.Solve22(b, m_invDet22) + b2Vec2(f1.x, f1.y);
        m_impulse.x = f2r.x;
        m_impulse.y = f2r.y;

        // Only the difference from the old totals goes to the bodies, because the rest was applied
        // earlier.
        const b2Vec3 applied = m_impulse - f1;

        const b2Vec2 P = applied.x * m_perp + applied.z * m_axis;
        const b2Fixed LA = applied.x * m_s1 + applied.y + applied.z * m_a1;
        const b2Fixed LB = applied.x * m_s2 + applied.y + applied.z * m_a2;

        vA -= mA * P;
        wA -= iA * LA;

        vB += mB * P;
        wB += iB * LB;
    }
    else
    {
        // With no limit acting, motion along the axis is free and only the sideways and angular
        // rows are solved.
        const b2Vec2 df = m_K.Solve22(-Cdot1, m_invDet22);
        m_impulse.x += df.x;
        m_impulse.y += df.y;

        const b2Vec2 P = df.x * m_perp;
        const b2Fixed LA = df.x * m_s1 + df.y;
        const b2Fixed LB = df.x * m_s2 + df.y;

        vA -= mA * P;
        wA -= iA * LA;

        vB += mB * P;
        wB += iB * LB;
    }

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

bool b2PrismaticJoint::SolvePositionConstraints(const b2SolverData& data)
{
    // These are the positions as the solver has them now, and each call moves them further.
    b2Vec2 cA = data.positions[m_indexA].c;
    b2Fixed aA = data.positions[m_indexA].a;
    b2Vec2 cB = data.positions[m_indexB].c;
    b2Fixed aB = data.positions[m_indexB].a;

    const b2Rot qA(aA);
    const b2Rot qB(aB);

    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;

    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const b2Vec2 d = cB + rB - cA - rA;

    // Fresh geometry at the current positions, not the cached members.
    const b2Vec2 axis = b2Mul(qA, m_localXAxisA);
    const b2Fixed a1 = b2Cross(d + rA, axis);
    const b2Fixed a2 = b2Cross(rB, axis);
    const b2Vec2 perp = b2Mul(qA, m_localYAxisA);
    const b2Fixed s1 = b2Cross(d + rA, perp);
    const b2Fixed s2 = b2Cross(rB, perp);

    // The first entry is the sideways distance from the axis, the second the deviation from the
    // reference angle.
    const b2Vec2 C1(b2Dot(perp, d), aB - aA - m_referenceAngle);

    b2Fixed linearError = b2Abs(C1.x);
    const b2Fixed angularError = b2Abs(C1.y);

    bool active = false;
    b2Fixed C2 = b2_fixedZero;
    if (m_enableLimit)
    {
        const b2Fixed translation = b2Dot(axis, d);
        if (b2Abs(m_upperTranslation - m_lowerTranslation) <= kEqualTranslationRange)
        {
            C2 = b2Clamp(translation, -b2_maxLinearCorrection, b2_maxLinearCorrection);
            linearError = b2Max(linearError, b2Abs(translation));
            active = true;
        }
        else if (translation <= m_lowerTranslation)
        {
            // The slop leaves a small overlap in place so that the limit stays in contact. A
            // shortfall of three slops gives -2 slops to correct, and one below a single slop
            // gives 0. The lower clamp bounds the correction per call.
            C2 = b2Clamp(translation - m_lowerTranslation + b2_linearSlop, -b2_maxLinearCorrection, b2_fixedZero);
            // The reported error is the full shortfall without the slop, so the joint counts as
            // solved once it is within tolerance.
            linearError = b2Max(linearError, m_lowerTranslation - translation);
            active = true;
        }
        else if (translation >= m_upperTranslation)
        {
            // This mirrors the lower limit: the excess minus the slop, never negative, so the
            // correction can only push B back.
            C2 = b2Clamp(translation - m_upperTranslation - b2_linearSlop, b2_fixedZero, b2_maxLinearCorrection);
            linearError = b2Max(linearError, translation - m_upperTranslation);
            active = true;
        }
    }

    // The matrix is rebuilt from the arms above, because m_K describes the positions at the start
    // of the step.
    const b2Mat33 K = prismaticMatrix(mA, mB, iA, iB, s1, s2, a1, a2);
    b2Vec3 impulse;
    if (active)
    {
        impulse = K.Solve33(b2Vec3(-C1.x, -C1.y, -C2));
    }
    else
    {
        // The upper-left block holds the sideways and angular rows; leaving out the third keeps
        // the axis free.
        const b2Mat22 K2(b2Vec2(K.ex.x, K.ex.y), b2Vec2(K.ey.x, K.ey.y));
        const b2Vec2 i = K2.Solve(-C1);
        impulse = b2Vec3(i.x, i.y, b2_fixedZero);
    }

    const b2Vec2 P = impulse.x * perp + impulse.z * axis;
    const b2Fixed LA = impulse.x * s1 + impulse.y + impulse.z * a1;
    const b2Fixed LB = impulse.x * s2 + impulse.y + impulse.z * a2;

    // The impulse moves positions directly and leaves velocities alone, so fixing drift adds no
    // speed.
    cA -= mA * P;
    aA -= iA * LA;
    cB += mB * P;
    aB += iB * LB;

    data.positions[m_indexA].c = cA;
    data.positions[m_indexA].a = aA;
    data.positions[m_indexB].c = cB;
    data.positions[m_indexB].a = aB;

    // The errors were measured before this correction. A call that repairs a large error still
    // returns false, and a later call has to confirm the result.
    return linearError <= b2_linearSlop && angularError <= b2_angularSlop;
}
