/*
 * Pulls a grab point on body B toward a world target with a damped spring of limited force.
 * InitVelocityConstraints converts frequency and damping into a softness and a position bias for
 * the current step, and SolveVelocityConstraints iterates on the accumulated impulse with them.
 * Only body B's velocity is read or changed. The target can move between steps, while the grab
 * point stays fixed in B's own frame.
 */
#include "physics/dynamics/joints/b2MouseJoint.h"

#include "physics/dynamics/b2Body.h"
#include "physics/common/b2Settings.h"
#include "physics/dynamics/b2TimeStep.h"

namespace
{

// Spin damping by 250/256 with the shift first: an integer factor every
// machine computes alike, where a fraction near 0.98 would round.
b2Fixed dampSpin(b2Fixed w)
{
    // A raw value of 1000 becomes 3 after the shift and 750 after the multiplication. The product
    // is formed unsigned so that negative spins do not rely on signed arithmetic, and it fits 32
    // bits because the shift comes first.
    const uint32_t shifted = static_cast<uint32_t>(w.raw() >> 8);
    return b2Fixed::fromRaw(static_cast<int32_t>(shifted * 250u));
}

}  // namespace

b2MouseJoint::b2MouseJoint(const b2MouseJointDef* def)
    : b2Joint(def),
      m_targetA(def->target),
      m_frequencyHz(def->frequencyHz),
      m_dampingRatio(def->dampingRatio),
      m_maxForce(def->maxForce)
{
    // The grab point comes from B's transform at construction, so anchor and target coincide at
    // first and the spring starts unstretched.
    m_localAnchorB = m_bodyB->GetLocalPoint(m_targetA);
}

b2Vec2 b2MouseJoint::GetAnchorA() const
{
    return m_targetA;
}

b2Vec2 b2MouseJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

b2Vec2 b2MouseJoint::GetReactionForce(b2Fixed inv_dt) const
{
    return inv_dt * m_impulse;
}

b2Fixed b2MouseJoint::GetReactionTorque(b2Fixed) const
{
    // The force acts at the grab point and the joint adds no separate torque.
    return b2_fixedZero;
}

void b2MouseJoint::SetTarget(const b2Vec2& target)
{
    if (!m_bodyB->IsAwake())
        m_bodyB->SetAwake(true);
    m_targetA = target;
}

void b2MouseJoint::Dump()
{
    b2Log("Mouse joint dumping is not supported.\n");
}

void b2MouseJoint::ShiftOrigin(const b2Vec2& newOrigin)
{
    // The target is a world point: (10, 5) with a new origin of (8, 0) becomes (2, 5). The local
    // anchor needs no change.
    m_targetA -= newOrigin;
}

void b2MouseJoint::InitVelocityConstraints(const b2SolverData& data)
{
    m_indexB = m_bodyB->m_islandIndex;
    m_localCenterB = m_bodyB->m_sweep.localCenter;
    m_invMassB = m_bodyB->m_invMass;
    m_invIB = m_bodyB->m_invI;

    const b2Vec2 cB = data.positions[m_indexB].c;
    const b2Fixed aB = data.positions[m_indexB].a;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Rot qB(aB);

    const b2Fixed mass = m_bodyB->GetMass();

    const b2Fixed omega = b2_twoPi * m_frequencyHz;
    const b2Fixed d = ((b2_fixedTwo * mass) * m_dampingRatio) * omega;
    const b2Fixed k = mass * (omega * omega);

    const b2Fixed h = data.step.dt;
    m_gamma = h * (d + h * k);
    // At zero frequency gamma and beta stay 0, so there is no pull toward the target and the
    // solver only resists motion of the grab point.
    if (m_gamma != b2_fixedZero)
        m_gamma = m_gamma.reciprocal();
    m_beta = (h * k) * m_gamma;

    m_rB = b2Mul(qB, m_localAnchorB - m_localCenterB);

    b2Mat22 K;
    // Gamma on the diagonal makes the constraint soft: the same velocity error yields a smaller
    // impulse.
    K.ex.x = m_invMassB + (m_invIB * m_rB.y) * m_rB.y + m_gamma;
    K.ex.y = ((-m_invIB) * m_rB.x) * m_rB.y;
    K.ey.x = K.ex.y;
    K.ey.y = m_invMassB + (m_invIB * m_rB.x) * m_rB.x + m_gamma;
    m_mass = K.GetInverse();

    m_C = m_beta * (cB + m_rB - m_targetA);

    // Damping comes before warm starting, so the spin added by the carried-over impulse is not
    // reduced.
    wB = dampSpin(wB);

    if (data.step.warmStarting)
    {
        m_impulse.x = m_impulse.x * data.step.dtRatio;
        m_impulse.y = m_impulse.y * data.step.dtRatio;
        vB += m_invMassB * m_impulse;
        wB += m_invIB * b2Cross(m_rB, m_impulse);
    }
    else
    {
        m_impulse.SetZero();
    }

    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

void b2MouseJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Vec2 Cdot = vB + b2Cross(wB, m_rB);
    // The gamma term uses the accumulated impulse, so the spring yields more as its load grows.
    const b2Vec2 e = -(Cdot + m_C + m_gamma * m_impulse);
    b2Vec2 impulse = b2Mul(m_mass, e);

    const b2Vec2 oldImpulse = m_impulse;
    m_impulse += impulse;
    const b2Fixed maxImpulse = data.step.dt * m_maxForce;
    // An impulse of (3, 4) has length 5; with a maximum of 2.5 it becomes (1.5, 2).
    if (m_impulse.LengthSquared() > maxImpulse * maxImpulse)
        m_impulse = (maxImpulse / m_impulse.Length()) * m_impulse;
    impulse = m_impulse - oldImpulse;

    vB += m_invMassB * impulse;
    wB += m_invIB * b2Cross(m_rB, impulse);

    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

bool b2MouseJoint::SolvePositionConstraints(const b2SolverData&)
{
    // Stretch is expected in a spring, so it is not reported as a position error.
    return true;
}
