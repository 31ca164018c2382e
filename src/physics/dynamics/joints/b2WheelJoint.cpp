/*
 * Holds body B's anchor on a line fixed to body A, springs it along that line and drives relative
 * rotation with a motor. InitVelocityConstraints caches masses, axes and lever arms and reapplies
 * the last step's impulses, SolveVelocityConstraints then refines those impulses, and
 * SolvePositionConstraints removes leftover drift sideways to the line. The later stages read
 * members the first one fills, so it must run before them in a step. The accumulated impulses
 * outlive the step and also feed the reaction getters.
 */
#include "physics/dynamics/joints/b2WheelJoint.h"

#include "physics/dynamics/b2Body.h"
#include "physics/common/b2Settings.h"
#include "physics/dynamics/b2TimeStep.h"

namespace
{

// Inverse effective mass along one direction: both inverse masses plus each inverse inertia times
// its lever arm squared. With mA = mB = 1, iA = 2, sA = 0.5 and sB = 0 it is 2 + 2 × 0.25 = 2.5.
// The result is 0 if neither body can move or turn.
b2Fixed leverInvMass(b2Fixed mA, b2Fixed mB, b2Fixed iA, b2Fixed iB, b2Fixed sA, b2Fixed sB)
{
    return mA + mB + (iA * sA) * sA + (iB * sB) * sB;
}

}  // namespace

// Both anchors come from the same world point, so the joint starts without error. The axis is
// stored in body A's frame and turns with A. Both bodies are dereferenced and must not be null.
void b2WheelJointDef::Initialize(b2Body* bA, b2Body* bB, const b2Vec2& anchor, const b2Vec2& axis)
{
    bodyA = bA;
    bodyB = bB;
    localAnchorA = bodyA->GetLocalPoint(anchor);
    localAnchorB = bodyB->GetLocalPoint(anchor);
    localAxisA = bodyA->GetLocalVector(axis);
}

// The constrained direction is the axis turned a quarter left, (1, 0) giving (0, 1), so it has the
// axis's length too.
b2WheelJoint::b2WheelJoint(const b2WheelJointDef* def)
    : b2Joint(def),
      m_frequencyHz(def->frequencyHz),
      m_dampingRatio(def->dampingRatio),
      m_localAnchorA(def->localAnchorA),
      m_localAnchorB(def->localAnchorB),
      m_localXAxisA(def->localAxisA),
      m_localYAxisA(-def->localAxisA.y, def->localAxisA.x),
      m_maxMotorTorque(def->maxMotorTorque),
      m_motorSpeed(def->motorSpeed),
      m_enableMotor(def->enableMotor)
{
}

b2Vec2 b2WheelJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

b2Vec2 b2WheelJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

// An impulse divided by the step time is a force, so the caller passes the inverse of the step
// that produced the impulses.
b2Vec2 b2WheelJoint::GetReactionForce(b2Fixed inv_dt) const
{
    return inv_dt * (m_impulse * m_ay + m_springImpulse * m_ax);
}

b2Fixed b2WheelJoint::GetReactionTorque(b2Fixed inv_dt) const
{
    return inv_dt * m_motorImpulse;
}

// Both bodies are woken because sleeping bodies are not solved and the change would have no effect
// until something else woke them.
void b2WheelJoint::EnableMotor(bool flag)
{
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
    m_enableMotor = flag;
}

void b2WheelJoint::SetMotorSpeed(b2Fixed speed)
{
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
    m_motorSpeed = speed;
}

void b2WheelJoint::SetMaxMotorTorque(b2Fixed torque)
{
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
    m_maxMotorTorque = torque;
}

void b2WheelJoint::Dump() {}

// Prepares one step: the line row, the spring row and the motor row, then the warm start.
void b2WheelJoint::InitVelocityConstraints(const b2SolverData& data)
{
    CacheBodyData(&m_indexA, &m_indexB, &m_localCenterA, &m_localCenterB, &m_invMassA, &m_invMassB, &m_invIA,
                  &m_invIB);

    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;

    const b2Vec2 cA = data.positions[m_indexA].c;
    const b2Fixed aA = data.positions[m_indexA].a;
    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;

    const b2Vec2 cB = data.positions[m_indexB].c;
    const b2Fixed aB = data.positions[m_indexB].a;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Rot qA(aA), qB(aB);

    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const b2Vec2 d = cB + rB - cA - rA;

    // Point on the line.
    m_ay = b2Mul(qA, m_localYAxisA);
    // A's lever arm runs from its centre to B's anchor (d + rA), not to its own, because the line
    // force acts where B's anchor is.
    m_sAy = b2Cross(d + rA, m_ay);
    m_sBy = b2Cross(rB, m_ay);
    m_mass = leverInvMass(mA, mB, iA, iB, m_sAy, m_sBy);
    if (m_mass > b2_fixedZero)
        m_mass = m_mass.reciprocal();

    // Suspension spring along the axis.
    m_springMass = b2_fixedZero;
    m_bias = b2_fixedZero;
    m_gamma = b2_fixedZero;
    if (m_frequencyHz > b2_fixedZero)
    {
        m_ax = b2Mul(qA, m_localXAxisA);
        m_sAx = b2Cross(d + rA, m_ax);
        m_sBx = b2Cross(rB, m_ax);

        const b2Fixed invMass = leverInvMass(mA, mB, iA, iB, m_sAx, m_sBx);
        if (invMass > b2_fixedZero)
        {
            m_springMass = invMass.reciprocal();

            // C is the offset along the axis, so the spring rests where the anchors meet. For
            // effective mass 1, 1 Hz, damping ratio 0.7 and h = 1/60, damp is about 8.8 and k
            // about 39.5, which makes m_gamma about 6.35 and the final m_springMass 1 / (1 +
            // 6.35), about 0.136.
            const b2Fixed C = b2Dot(d, m_ax);
            const b2Fixed omega = b2_twoPi * m_frequencyHz;
            const b2Fixed damp = ((b2_fixedTwo * m_springMass) * m_dampingRatio) * omega;
            const b2Fixed k = (m_springMass * omega) * omega;

            const b2Fixed h = data.step.dt;
            m_gamma = h * (damp + h * k);
            if (m_gamma > b2_fixedZero)
                m_gamma = m_gamma.reciprocal();
            m_bias = ((C * h) * k) * m_gamma;

            m_springMass = invMass + m_gamma;
            if (m_springMass > b2_fixedZero)
                m_springMass = m_springMass.reciprocal();
        }
    }
    else
    {
        // m_ax and its lever arms are not refreshed without a spring, so an old impulse must not
        // be warm started along them.
        m_springImpulse = b2_fixedZero;
    }

    // Rotational motor.
    if (m_enableMotor)
    {
        m_motorMass = iA + iB;
        if (m_motorMass > b2_fixedZero)
            m_motorMass = m_motorMass.reciprocal();
    }
    else
    {
        // A zero mass makes the motor row compute no impulse while the motor is off.
        m_motorMass = b2_fixedZero;
        m_motorImpulse = b2_fixedZero;
    }

    if (data.step.warmStarting)
    {
        // Impulses grow with step length, so the stored ones are rescaled: a step half as long as
        // the last starts from half of each.
        m_impulse = m_impulse * data.step.dtRatio;
        m_springImpulse = m_springImpulse * data.step.dtRatio;
        m_motorImpulse = m_motorImpulse * data.step.dtRatio;

        const b2Vec2 P = m_impulse * m_ay + m_springImpulse * m_ax;
        const b2Fixed LA = m_impulse * m_sAy + m_springImpulse * m_sAx + m_motorImpulse;
        const b2Fixed LB = m_impulse * m_sBy + m_springImpulse * m_sBx + m_motorImpulse;

        vA -= m_invMassA * P;
        wA -= m_invIA * LA;
        vB += m_invMassB * P;
        wB += m_invIB * LB;
    }
    else
    {
        m_impulse = b2_fixedZero;
        m_springImpulse = b2_fixedZero;
        m_motorImpulse = b2_fixedZero;
    }

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

// Solves the rows one after another, each seeing the velocities the previous one left. The line
// row comes last, so its condition is the one met best on return.
void b2WheelJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;

    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    // Spring.
    {
        const b2Fixed Cdot = b2Dot(m_ax, vB - vA) + m_sBx * wB - m_sAx * wA;
        // m_gamma times the accumulated impulse softens the row: the harder the spring already
        // pushes, the less is added.
        const b2Fixed impulse = (-m_springMass) * (Cdot + m_bias + m_gamma * m_springImpulse);
        m_springImpulse += impulse;

        const b2Vec2 P = impulse * m_ax;
        const b2Fixed LA = impulse * m_sAx;
        const b2Fixed LB = impulse * m_sBx;

        vA -= mA * P;
        wA -= iA * LA;
        vB += mB * P;
        wB += iB * LB;
    }

    // Motor.
    {
        const b2Fixed Cdot = wB - wA - m_motorSpeed;
        b2Fixed impulse = (-m_motorMass) * Cdot;

        const b2Fixed oldImpulse = m_motorImpulse;
        const b2Fixed maxImpulse = data.step.dt * m_maxMotorTorque;
        // The running total is clamped, not the increment. With a limit of 1, a total of 0.9 and a
        // new impulse of 0.3, the total becomes 1 and only 0.1 is applied.
        m_motorImpulse = b2Clamp(m_motorImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = m_motorImpulse - oldImpulse;

        wA -= iA * impulse;
        wB += iB * impulse;
    }

    // Point to line.
    {
        const b2Fixed Cdot = b2Dot(m_ay, vB - vA) + m_sBy * wB - m_sAy * wA;
        const b2Fixed impulse = (-m_mass) * Cdot;
        m_impulse += impulse;

        const b2Vec2 P = impulse * m_ay;
        const b2Fixed LA = impulse * m_sAy;
        const b2Fixed LB = impulse * m_sBy;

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

// Moves and turns the bodies directly to bring B's anchor back to the line; spring and motor have
// no position error. Rotations and arms are rebuilt from the current positions, which earlier
// passes may have changed.
bool b2WheelJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2Vec2 cA = data.positions[m_indexA].c;
    b2Fixed aA = data.positions[m_indexA].a;
    b2Vec2 cB = data.positions[m_indexB].c;
    b2Fixed aB = data.positions[m_indexB].a;

    const b2Rot qA(aA), qB(aB);

    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const b2Vec2 d = cB + rB - cA - rA;

    const b2Vec2 ay = b2Mul(qA, m_localYAxisA);
    const b2Fixed sAy = b2Cross(d + rA, ay);
    const b2Fixed sBy = b2Cross(rB, ay);

    const b2Fixed C = b2Dot(d, ay);

    // The effective mass keeps the lever arms of the velocity pass.
    const b2Fixed k = leverInvMass(m_invMassA, m_invMassB, m_invIA, m_invIB, m_sAy, m_sBy);

    b2Fixed impulse;
    // k is zero when neither body can respond, and the division must then be skipped.
    if (k != b2_fixedZero)
        impulse = (-C) / k;

    const b2Vec2 P = impulse * ay;
    const b2Fixed LA = impulse * sAy;
    const b2Fixed LB = impulse * sBy;

    // Opposite signs share the correction: with C = 0.1, a unit axis, inverse masses of 1 and no
    // rotation, impulse is -0.05 and each body moves 0.05 towards the other's side.
    cA -= m_invMassA * P;
    aA -= m_invIA * LA;
    cB += m_invMassB * P;
    aB += m_invIB * LB;

    data.positions[m_indexA].c = cA;
    data.positions[m_indexA].a = aA;
    data.positions[m_indexB].c = cB;
    data.positions[m_indexB].a = aB;

    // C was measured before this correction, so true means the pass already began within
    // tolerance.
    return b2Abs(C) <= b2_linearSlop;
}
