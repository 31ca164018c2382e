/*
 * Pins two bodies together at a shared point, with an optional angle limit and a motor on their
 * relative rotation. InitVelocityConstraints must run first in a step: it caches arms, masses and
 * matrix inverses, picks the limit state, decides whether the point alone needs solving, and warm
 * starts. The velocity solve follows that decision and accumulates into m_impulse (x and y for the
 * point, z for the limit) and m_motorImpulse. SolvePositionConstraints then corrects drift using
 * the same limit state, angle before point. Setters wake the bodies so that changes take effect,
 * and Write and Read share one field order.
 */
#include "physics/dynamics/joints/b2RevoluteJoint.h"
#include "physics/dynamics/joints/b2RevolutePointSolve.h"

#include "physics/dynamics/b2Body.h"
#include "physics/common/b2Settings.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2TimeStep.h"

namespace
{

// Limits closer than twice the angular slop count as one fixed angle.
constexpr b2Fixed kEqualAngleRange = b2Fixed::fromRaw(4573);

}  // namespace

void b2RevoluteJointDef::Initialize(b2Body* bA, b2Body* bB, const b2Vec2& anchor)
{
    bodyA = bA;
    bodyB = bB;
    localAnchorA = bodyA->GetLocalPoint(anchor);
    localAnchorB = bodyB->GetLocalPoint(anchor);
    // Makes the present pose the zero of the joint angle, so limits are measured from it.
    referenceAngle = bodyB->GetAngle() - bodyA->GetAngle();
}

b2RevoluteJoint::b2RevoluteJoint(const b2RevoluteJointDef* def)
    : b2Joint(def),
      m_localAnchorA(def->localAnchorA),
      m_localAnchorB(def->localAnchorB),
      m_enableMotor(def->enableMotor),
      m_maxMotorTorque(def->maxMotorTorque),
      m_motorSpeed(def->motorSpeed),
      m_enableLimit(def->enableLimit),
      m_referenceAngle(def->referenceAngle),
      m_lowerAngle(def->lowerAngle),
      m_upperAngle(def->upperAngle)
{
}

b2Vec2 b2RevoluteJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

b2Vec2 b2RevoluteJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

b2Vec2 b2RevoluteJoint::GetReactionForce(b2Fixed inv_dt) const
{
    return b2Vec2(inv_dt * m_impulse.x, inv_dt * m_impulse.y);
}

b2Fixed b2RevoluteJoint::GetReactionTorque(b2Fixed inv_dt) const
{
    // Covers the limit impulse; the motor's share is kept apart in m_motorImpulse.
    return inv_dt * m_impulse.z;
}

b2Fixed b2RevoluteJoint::GetJointAngle() const
{
    // The difference is not wrapped here, and InitVelocityConstraints compares the limits with the
    // same formula. With B at 1.0, A at 0.25 and a reference of 0.5 the joint angle is 0.25.
    return m_bodyB->m_sweep.a - m_bodyA->m_sweep.a - m_referenceAngle;
}

b2Fixed b2RevoluteJoint::GetJointSpeed() const
{
    return m_bodyB->m_angularVelocity - m_bodyA->m_angularVelocity;
}

void b2RevoluteJoint::EnableLimit(bool flag)
{
    // Returning early keeps sleeping bodies asleep and preserves the warm-start impulse when
    // nothing changes.
    if (flag == m_enableLimit)
        return;
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
    m_enableLimit = flag;
    // Needed when switching off: InitVelocityConstraints keeps z while the limit is disabled, so
    // warm starting would go on applying an old limit torque.
    m_impulse.z = b2_fixedZero;
}

void b2RevoluteJoint::SetLimits(b2Fixed lower, b2Fixed upper)
{
    if (lower == m_lowerAngle && upper == m_upperAngle)
        return;
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
    // The stored impulse belonged to the old bounds and must not be warm started against the new
    // ones.
    m_impulse.z = b2_fixedZero;
    m_lowerAngle = lower;
    m_upperAngle = upper;
}

void b2RevoluteJoint::EnableMotor(bool flag)
{
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
    // The motor impulse is left alone here; InitVelocityConstraints clears it once the motor is
    // off.
    m_enableMotor = flag;
}

void b2RevoluteJoint::SetMotorSpeed(b2Fixed speed)
{
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
    m_motorSpeed = speed;
}

void b2RevoluteJoint::SetMaxMotorTorque(b2Fixed torque)
{
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
    m_maxMotorTorque = torque;
}

void b2RevoluteJoint::Dump() {}

void b2RevoluteJoint::Write(b2StateStream* stream) const
{
    // The field order below must match Read exactly, so any new field has to be added to both at
    // the same place.
    b2Joint::Write(stream);
    stream->WriteVec2(m_localAnchorA);
    stream->WriteVec2(m_localAnchorB);
    stream->WriteFixed(m_impulse.x);
    stream->WriteFixed(m_impulse.y);
    stream->WriteFixed(m_impulse.z);
    stream->WriteFixed(m_motorImpulse);
    stream->WriteBool(m_enableMotor);
    stream->WriteFixed(m_maxMotorTorque);
    stream->WriteFixed(m_motorSpeed);
    stream->WriteBool(m_enableLimit);
    stream->WriteFixed(m_referenceAngle);
    stream->WriteFixed(m_lowerAngle);
    stream->WriteFixed(m_upperAngle);
}

void b2RevoluteJoint::Read(b2StateStream* stream)
{
    // Everything is read into locals first, so a failed stream leaves the joint, base fields
    // included, untouched.
    const BaseRecord base = ReadBase(stream);
    const b2Vec2 localAnchorA = stream->ReadVec2();
    const b2Vec2 localAnchorB = stream->ReadVec2();
    b2Vec3 impulse;
    impulse.x = stream->ReadFixed();
    impulse.y = stream->ReadFixed();
    impulse.z = stream->ReadFixed();
    const b2Fixed motorImpulse = stream->ReadFixed();
    const bool enableMotor = stream->ReadBool();
    const b2Fixed maxMotorTorque = stream->ReadFixed();
    const b2Fixed motorSpeed = stream->ReadFixed();
    const bool enableLimit = stream->ReadBool();
    const b2Fixed referenceAngle = stream->ReadFixed();
    const b2Fixed lowerAngle = stream->ReadFixed();
    const b2Fixed upperAngle = stream->ReadFixed();
    // One check after the last read covers the whole record; no member may be assigned above it.
    if (stream->HasFailed())
        return;

    ApplyBase(base);
    m_localAnchorA = localAnchorA;
    m_localAnchorB = localAnchorB;
    m_impulse = impulse;
    m_motorImpulse = motorImpulse;
    m_enableMotor = enableMotor;
    m_maxMotorTorque = maxMotorTorque;
    m_motorSpeed = motorSpeed;
    m_enableLimit = enableLimit;
    m_referenceAngle = referenceAngle;
    m_lowerAngle = lowerAngle;
    m_upperAngle = upperAngle;
}

void b2RevoluteJoint::InitVelocityConstraints(const b2SolverData& data)
{
    CacheBodyData(&m_indexA, &m_indexB, &m_localCenterA, &m_localCenterB, &m_invMassA, &m_invMassB, &m_invIA,
                  &m_invIB);

    const b2Fixed aA = data.positions[m_indexA].a;
    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;

    const b2Fixed aB = data.positions[m_indexB].a;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Rot qA = m_bodyA->RotationAt(aA);
    const b2Rot qB = m_bodyB->RotationAt(aB);

    // Arms run from each centre of mass to the anchor, because the solver's positions and
    // velocities refer to the centres.
    m_rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    m_rB = b2Mul(qB, m_localAnchorB - m_localCenterB);

    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;
    const b2Vec2 rA = m_rA, rB = m_rB;

    // With no inverse inertia on either side no torque can turn the bodies, and the 3×3 matrix
    // below would be singular, so motor and limit are skipped.
    const bool fixedRotation = (iA + iB) == b2_fixedZero;

    // Symmetric effective-mass matrix: x and y are the point constraint, z is the relative
    // rotation. With all inverse masses and inertias 1, rA = (1, 0) and rB = (-1, 0), ex.x is 2,
    // ey.y is 4 and ez.z is 2.
    m_mass.ex.x = mA + mB + (rA.y * rA.y) * iA + (rB.y * rB.y) * iB;
    m_mass.ey.x = ((-rA.y) * rA.x) * iA - (rB.y * rB.x) * iB;
    m_mass.ez.x = (-rA.y) * iA - rB.y * iB;
    m_mass.ex.y = m_mass.ey.x;
    m_mass.ey.y = mA + mB + (rA.x * rA.x) * iA + (rB.x * rB.x) * iB;
    m_mass.ez.y = rA.x * iA + rB.x * iB;
    m_mass.ex.z = m_mass.ez.x;
    m_mass.ey.z = m_mass.ez.y;
    m_mass.ez.z = iA + iB;

    m_motorMass = iA + iB;

    // Otherwise warm starting would apply a leftover motor impulse.
    if (!m_enableMotor || fixedRotation)
        m_motorImpulse = b2_fixedZero;

    if (m_enableLimit && !fixedRotation)
    {
        const b2Fixed jointAngle = aB - aA - m_referenceAngle;
        if (b2Abs(m_upperAngle - m_lowerAngle) <= kEqualAngleRange)
        {
            m_limitState = e_equalLimits;
        }
        else if (jointAngle <= m_lowerAngle)
        {
            // Just arriving at this limit discards z, which may have the other limit's sign;
            // staying at it keeps z for warm starting.
            if (m_limitState != e_atLowerLimit)
                m_impulse.z = b2_fixedZero;
            m_limitState = e_atLowerLimit;
        }
        else if (jointAngle >= m_upperAngle)
        {
            if (m_limitState != e_atUpperLimit)
                m_impulse.z = b2_fixedZero;
            m_limitState = e_atUpperLimit;
        }
        else
        {
            m_limitState = e_inactiveLimit;
            m_impulse.z = b2_fixedZero;
        }
    }
    else
    {
        // The limit impulse is kept here; only the state is dropped.
        m_limitState = e_inactiveLimit;
    }

    // Only the motor and the limit read the motor mass, and each step sets
    // it again before they do: without either the division is left out.
    if (m_motorMass > b2_fixedZero && (m_enableMotor || m_limitState != e_inactiveLimit))
        m_motorMass = m_motorMass.reciprocal();

    // True when neither motor nor limit has work to do, or when rotation is fixed. Equal limits
    // rule out the motor, but they count as an active limit and so still select the full solve.
    m_pointOnly = !((m_enableMotor && m_limitState != e_equalLimits) ||
                    (m_enableLimit && m_limitState != e_inactiveLimit)) ||
                  fixedRotation;

    m_invDet22 = m_mass.InverseDet22();
    // The 3×3 terms are used just for an active limit, and skipping them otherwise also avoids
    // inverting a singular matrix under fixed rotation.
    if (m_limitState != e_inactiveLimit)
    {
        m_eyCrossEz = m_mass.CrossEyEz();
        m_invDet33 = m_mass.InverseDet33(m_eyCrossEz);
    }

    if (data.step.warmStarting)
    {
        m_impulse *= data.step.dtRatio;
        m_motorImpulse = m_motorImpulse * data.step.dtRatio;

        const b2Vec2 P(m_impulse.x, m_impulse.y);

        vA -= mA * P;
        // Motor and limit impulses are pure torques about the same axis, so they join the point's
        // torque directly; A receives the opposite of B.
        wA -= iA * (b2Cross(rA, P) + m_motorImpulse + m_impulse.z);

        vB += mB * P;
        wB += iB * (b2Cross(rB, P) + m_motorImpulse + m_impulse.z);
    }
    else
    {
        // The solve adds to these totals, so without warm starting they must begin each step at
        // zero.
        m_impulse.SetZero();
        m_motorImpulse = b2_fixedZero;
    }

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

void b2RevoluteJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    if (!m_pointOnly)
    {
        SolveVelocityWithMotorOrLimit(data);
        return;
    }
    SolvePointOnly(data.velocities);
}

void b2RevoluteJoint::SolveVelocityWithMotorOrLimit(const b2SolverData& data)
{
    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;

    // Only called without fixed rotation.
    if (m_enableMotor && m_limitState != e_equalLimits)
    {
        const b2Fixed Cdot = wB - wA - m_motorSpeed;
        b2Fixed impulse = (-m_motorMass) * Cdot;
        const b2Fixed oldImpulse = m_motorImpulse;
        const b2Fixed maxImpulse = data.step.dt * m_maxMotorTorque;
        // Clamps the running total, not the increment, so later iterations can take back earlier
        // excess. With a maximum of 2, an old total of 1.5 and a new impulse of 1, the total
        // becomes 2 and just 0.5 is applied.
        m_motorImpulse = b2Clamp(oldImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = m_motorImpulse - oldImpulse;

        wA -= iA * impulse;
        wB += iB * impulse;
    }

    if (m_enableLimit && m_limitState != e_inactiveLimit)
    {
        // Uses the angular velocities already changed by the motor, so the limit and the point
        // have the last word.
        const b2Vec2 Cdot1 = vB + b2Cross(wB, m_rB) - vA - b2Cross(wA, m_rA);
        const b2Fixed Cdot2 = wB - wA;

        // Solves point and rotation together, giving the impulse that brings both relative
        // velocities to zero.
        b2Vec3 impulse = -m_mass.Solve33(b2Vec3(Cdot1.x, Cdot1.y, Cdot2), m_eyCrossEz, m_invDet33);

        if (m_limitState == e_equalLimits)
        {
            m_impulse += impulse;
        }
        else
        {
            const b2Fixed newImpulse = m_impulse.z + impulse.z;
            // A limit may only push inwards: the total z must stay at or above zero at the lower
            // limit, and at or below zero at the upper.
            const bool release = m_limitState == e_atLowerLimit ? newImpulse < b2_fixedZero
                                                                : newImpulse > b2_fixedZero;
            if (release)
            {
                // Taking back all of the accumulated z also disturbs the point, so its effect is
                // moved to the right-hand side before solving x and y alone. At the lower limit
                // with a total of 0.3 and a solved z of -0.5, the sum -0.2 is rejected; -0.3 is
                // applied and the total ends at zero.
                const b2Vec2 rhs(-Cdot1.x + m_impulse.z * m_mass.ez.x, -Cdot1.y + m_impulse.z * m_mass.ez.y);
                const b2Vec2 reduced = m_mass.Solve22(rhs, m_invDet22);
                impulse.x = reduced.x;
                impulse.y = reduced.y;
                impulse.z = -m_impulse.z;
                m_impulse.x += reduced.x;
                m_impulse.y += reduced.y;
                m_impulse.z = b2_fixedZero;
            }
            else
            {
                m_impulse += impulse;
            }
        }

        const b2Vec2 P(impulse.x, impulse.y);

        vA -= mA * P;
        wA -= iA * (b2Cross(m_rA, P) + impulse.z);

        vB += mB * P;
        wB += iB * (b2Cross(m_rB, P) + impulse.z);
    }
    else
    {
        // The motor alone: the point pass then runs on the velocities in
        // place, as without the motor.
        data.velocities[m_indexA].v = vA;
        data.velocities[m_indexA].w = wA;
        data.velocities[m_indexB].v = vB;
        data.velocities[m_indexB].w = wB;
        SolvePointOnly(data.velocities);
        // Leaving here keeps the now stale locals from overwriting the point solve's result.
        return;
    }

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

bool b2RevoluteJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2Vec2 cA = data.positions[m_indexA].c;
    b2Fixed aA = data.positions[m_indexA].a;
    b2Vec2 cB = data.positions[m_indexB].c;
    b2Fixed aB = data.positions[m_indexB].a;

    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;

    b2Fixed angularError = b2_fixedZero;
    bool positionSettled = true;

    const bool fixedRotation = (iA + iB) == b2_fixedZero;

    // Angle limit first, so the point correction sees the corrected angles.
    if (m_enableLimit && m_limitState != e_inactiveLimit && !fixedRotation)
    {
        // The angle is fresh in each pass, while the limit state and motor mass stay as
        // InitVelocityConstraints left them.
        const b2Fixed angle = aB - aA - m_referenceAngle;
        b2Fixed limitImpulse = b2_fixedZero;

        if (m_limitState == e_equalLimits)
        {
            // Equal limits hold the angle from both sides, so C keeps its sign and no slop is
            // subtracted; the cap bounds the turn made in one pass.
            const b2Fixed C = b2Clamp(angle - m_lowerAngle, -b2_maxAngularCorrection, b2_maxAngularCorrection);
            limitImpulse = (-m_motorMass) * C;
            angularError = b2Abs(C);
        }
        else if (m_limitState == e_atLowerLimit)
        {
            b2Fixed C = angle - m_lowerAngle;
            angularError = -C;
            // Leaves a slop's worth of violation uncorrected, so the joint rests against the limit
            // without flickering in and out. For a lower bound of -0.5, an angle of -0.6 and, say,
            // a slop of 0.03, the error is 0.1 but C becomes -0.07, if the cap allows it.
            C = b2Clamp(C + b2_angularSlop, -b2_maxAngularCorrection, b2_fixedZero);
            limitImpulse = (-m_motorMass) * C;
        }
        else if (m_limitState == e_atUpperLimit)
        {
            b2Fixed C = angle - m_upperAngle;
            angularError = C;
            // Mirror of the lower case: C is positive beyond the bound, and the resulting negative
            // impulse turns B back.
            C = b2Clamp(C - b2_angularSlop, b2_fixedZero, b2_maxAngularCorrection);
            limitImpulse = (-m_motorMass) * C;
        }

        aA -= iA * limitImpulse;
        aB += iB * limitImpulse;
    }

    // Takes the locals by pointer, so it starts from the angles the limit step has just corrected.
    positionSettled = b2SolveRevolutePointPosition(&cA, &aA, &cB, &aB, mA, mB, iA, iB, m_localAnchorA - m_localCenterA,
                                                   m_localAnchorB - m_localCenterB);

    data.positions[m_indexA].c = cA;
    data.positions[m_indexA].a = aA;
    data.positions[m_indexB].c = cB;
    data.positions[m_indexB].a = aB;

    // The angular error was measured before this pass's correction, and it is negative, hence
    // accepted, when the angle already lies inside its limit.
    return positionSettled && angularError <= b2_angularSlop;
}
