/*
 * Steers body B toward an offset and angle relative to body A, using impulses limited by a maximum
 * force and torque. InitVelocityConstraints measures the position and angle errors once per step
 * and prepares the effective masses. SolveVelocityConstraints then turns a share of those errors
 * into a target velocity and may run repeatedly on the accumulated impulses. Position error is
 * handled entirely at velocity level, so the position pass has nothing to do. The init call must
 * come first, because the solver reads the indices, arms and masses it caches.
 */
#include "physics/dynamics/joints/b2MotorJoint.h"

#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2TimeStep.h"

void b2MotorJointDef::Initialize(b2Body* bA, b2Body* bB)
{
    bodyA = bA;
    bodyB = bB;
    // The offset is between body origins, in A's frame. With A unrotated at (1, 0) and B at (3, 2)
    // it is (2, 2), and the linear error starts at zero.
    linearOffset = bodyA->GetLocalPoint(bodyB->GetPosition());
    angularOffset = bodyB->GetAngle() - bodyA->GetAngle();
}

b2MotorJoint::b2MotorJoint(const b2MotorJointDef* def)
    : b2Joint(def),
      m_linearOffset(def->linearOffset),
      m_angularOffset(def->angularOffset),
      m_maxForce(def->maxForce),
      m_maxTorque(def->maxTorque),
      m_correctionFactor(def->correctionFactor)
{
}

b2Vec2 b2MotorJoint::GetAnchorA() const
{
    return m_bodyA->GetPosition();
}

b2Vec2 b2MotorJoint::GetAnchorB() const
{
    return m_bodyB->GetPosition();
}

b2Vec2 b2MotorJoint::GetReactionForce(b2Fixed inv_dt) const
{
    // An impulse is force times step length, so multiplying by the inverse step gives the force
    // back.
    return inv_dt * m_linearImpulse;
}

b2Fixed b2MotorJoint::GetReactionTorque(b2Fixed inv_dt) const
{
    return inv_dt * m_angularImpulse;
}

void b2MotorJoint::SetLinearOffset(const b2Vec2& offset)
{
    // Comparing first lets a caller set the same offset every frame without keeping the bodies
    // from falling asleep.
    if (offset.x != m_linearOffset.x || offset.y != m_linearOffset.y)
    {
        m_bodyA->SetAwake(true);
        m_bodyB->SetAwake(true);
        m_linearOffset = offset;
    }
}

void b2MotorJoint::SetAngularOffset(b2Fixed offset)
{
    if (offset != m_angularOffset)
    {
        m_bodyA->SetAwake(true);
        m_bodyB->SetAwake(true);
        m_angularOffset = offset;
    }
}

void b2MotorJoint::Dump() {}

void b2MotorJoint::InitVelocityConstraints(const b2SolverData& data)
{
    // This has to come before the lines below, since the island indices select each body's slot in
    // the solver arrays.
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

    // Arms from the centres of mass to the body origins.
    m_rA = b2Mul(qA, -m_localCenterA);
    m_rB = b2Mul(qB, -m_localCenterB);

    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;

    b2Mat22 K;
    // K maps an impulse at the arms to the relative velocity it causes. Its inverse therefore
    // gives the impulse that cancels a given velocity.
    K.ex.x = mA + mB + (iA * m_rA.y) * m_rA.y + (iB * m_rB.y) * m_rB.y;
    K.ex.y = ((-iA) * m_rA.x) * m_rA.y - (iB * m_rB.x) * m_rB.y;
    K.ey.x = K.ex.y;
    K.ey.y = mA + mB + (iA * m_rA.x) * m_rA.x + (iB * m_rB.x) * m_rB.x;
    m_linearMass = K.GetInverse();

    m_angularMass = iA + iB;
    // When neither body can rotate the sum is 0 and stays 0, so the angular impulse also comes out
    // as 0.
    if (m_angularMass > b2_fixedZero)
        m_angularMass = m_angularMass.reciprocal();

    // A centre plus its arm is the body origin, so this is the vector between the origins minus
    // the wanted offset turned into world axes.
    m_linearError = cB + m_rB - cA - m_rA - b2Mul(qA, m_linearOffset);
    m_angularError = aB - aA - m_angularOffset;

    if (data.step.warmStarting)
    {
        // Last step's impulses are a good first guess. Scaling by dtRatio adapts them to a changed
        // step length before they are applied.
        m_linearImpulse.x = m_linearImpulse.x * data.step.dtRatio;
        m_linearImpulse.y = m_linearImpulse.y * data.step.dtRatio;
        m_angularImpulse = m_angularImpulse * data.step.dtRatio;

        const b2Vec2 P = m_linearImpulse;
        vA -= mA * P;
        wA -= iA * (b2Cross(m_rA, P) + m_angularImpulse);
        vB += mB * P;
        wB += iB * (b2Cross(m_rB, P) + m_angularImpulse);
    }
    else
    {
        // The solver clamps accumulated totals, so old impulses that were not applied to the
        // velocities must not remain in them.
        m_linearImpulse.SetZero();
        m_angularImpulse = b2_fixedZero;
    }

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

void b2MotorJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Fixed mA = m_invMassA, mB = m_invMassB;
    const b2Fixed iA = m_invIA, iB = m_invIB;

    const b2Fixed h = data.step.dt;
    const b2Fixed inv_h = data.step.inv_dt;
    // With 60 steps per second and a factor of 0.3 this is 18. An error of 0.1 asks for a speed of
    // 1.8, which covers 0.03, or 30 percent, in one step.
    const b2Fixed correction = inv_h * m_correctionFactor;

    {
        const b2Fixed Cdot = wB - wA + correction * m_angularError;
        b2Fixed impulse = (-m_angularMass) * Cdot;

        const b2Fixed oldImpulse = m_angularImpulse;
        const b2Fixed maxImpulse = h * m_maxTorque;
        // The running total is clamped, not the increment, so later iterations can take back
        // impulse given earlier. Only the difference is applied to the bodies.
        m_angularImpulse = b2Clamp(oldImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = m_angularImpulse - oldImpulse;

        wA -= iA * impulse;
        wB += iB * impulse;
    }

    {
        // The angular part has already changed wA and wB, and this velocity includes that change.
        const b2Vec2 Cdot = vB + b2Cross(wB, m_rB) - vA - b2Cross(wA, m_rA) + correction * m_linearError;
        b2Vec2 impulse = -b2Mul(m_linearMass, Cdot);

        const b2Vec2 oldImpulse = m_linearImpulse;
        m_linearImpulse += impulse;

        const b2Fixed maxImpulse = h * m_maxForce;
        // The limit applies to the length of the vector, so an impulse that is too long keeps its
        // direction.
        if (m_linearImpulse.LengthSquared() > maxImpulse * maxImpulse)
        {
            m_linearImpulse.Normalize();
            m_linearImpulse *= maxImpulse;
        }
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

bool b2MotorJoint::SolvePositionConstraints(const b2SolverData&)
{
    return true;
}
