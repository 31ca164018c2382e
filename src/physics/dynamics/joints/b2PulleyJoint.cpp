/*
 * Solves a rope constraint between two bodies hung from fixed world points: lengthA + ratio ×
 * lengthB must keep the value set at construction. InitVelocityConstraints has to run first in a
 * step, because it fills the cached indices, arms, rope directions and effective mass, and warm
 * starts. SolveVelocityConstraints works from that cache and adds to m_impulse, while
 * SolvePositionConstraints rebuilds the geometry from current positions and reuses just the
 * indices, centres and inverse masses. Velocities and positions are read from and written back to
 * the arrays in b2SolverData.
 */
#include "physics/dynamics/joints/b2PulleyJoint.h"

#include "physics/dynamics/b2Body.h"
#include "physics/common/b2Settings.h"
#include "physics/dynamics/b2TimeStep.h"

namespace
{

// Ten linear slops: shorter segments have no usable direction.
constexpr b2Fixed kMinSegment = b2Fixed::fromRaw(3270);

// Unit direction of a segment and its length; zero direction when short.
b2Fixed segmentDirection(b2Vec2* u)
{
    const b2Fixed length = u->Length();
    // Guards the reciprocal against tiny lengths; a zero direction makes the impulse on that side
    // vanish.
    if (length > kMinSegment)
        *u = length.reciprocal() * *u;
    else
        u->SetZero();
    // The true length comes back even when the direction was zeroed, since the position error
    // still needs it.
    return length;
}

// Inverse effective mass of the rope over both bodies.
b2Fixed pulleyInvMass(b2Fixed mA, b2Fixed mB, b2Fixed iA, b2Fixed iB, b2Fixed ratio, b2Fixed ruA, b2Fixed ruB)
{
    // Side B counts with ratio squared, once for the scaled impulse and once for the scaled speed.
    // With unit inverse masses, no rotation and ratio 2 this gives 1 + 4 × 1 = 5.
    return (mA + (iA * ruA) * ruA) + (ratio * ratio) * (mB + (iB * ruB) * ruB);
}

}  // namespace

void b2PulleyJointDef::Initialize(b2Body* bA, b2Body* bB, const b2Vec2& groundA, const b2Vec2& groundB,
                                  const b2Vec2& anchorA, const b2Vec2& anchorB, b2Fixed r)
{
    bodyA = bA;
    bodyB = bB;
    groundAnchorA = groundA;
    groundAnchorB = groundB;
    localAnchorA = bodyA->GetLocalPoint(anchorA);
    localAnchorB = bodyB->GetLocalPoint(anchorB);
    lengthA = (anchorA - groundA).Length();
    lengthB = (anchorB - groundB).Length();
    ratio = r;
}

// The rope total is taken from the definition's lengths, not from the bodies: lengths 3 and 2 with
// ratio 2 give m_constant = 7.
b2PulleyJoint::b2PulleyJoint(const b2PulleyJointDef* def)
    : b2Joint(def),
      m_groundAnchorA(def->groundAnchorA),
      m_groundAnchorB(def->groundAnchorB),
      m_lengthA(def->lengthA),
      m_lengthB(def->lengthB),
      m_localAnchorA(def->localAnchorA),
      m_localAnchorB(def->localAnchorB),
      m_constant(def->lengthA + def->ratio * def->lengthB),
      m_ratio(def->ratio)
{
}

b2Vec2 b2PulleyJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

b2Vec2 b2PulleyJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

b2Vec2 b2PulleyJoint::GetReactionForce(b2Fixed inv_dt) const
{
    return inv_dt * (m_impulse * m_uB);
}

b2Fixed b2PulleyJoint::GetReactionTorque(b2Fixed) const
{
    // The rope pulls through the anchor points, so it passes no torque there.
    return b2_fixedZero;
}

b2Fixed b2PulleyJoint::GetCurrentLengthA() const
{
    return (GetAnchorA() - m_groundAnchorA).Length();
}

b2Fixed b2PulleyJoint::GetCurrentLengthB() const
{
    return (GetAnchorB() - m_groundAnchorB).Length();
}

void b2PulleyJoint::Dump() {}

void b2PulleyJoint::ShiftOrigin(const b2Vec2& newOrigin)
{
    // Ground anchors are world points and must move with the origin; the local anchors are in body
    // frames and stay valid.
    m_groundAnchorA -= newOrigin;
    m_groundAnchorB -= newOrigin;
}

void b2PulleyJoint::InitVelocityConstraints(const b2SolverData& data)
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

    m_uA = cA + m_rA - m_groundAnchorA;
    m_uB = cB + m_rB - m_groundAnchorB;
    segmentDirection(&m_uA);
    segmentDirection(&m_uB);

    const b2Fixed ruA = b2Cross(m_rA, m_uA);
    const b2Fixed ruB = b2Cross(m_rB, m_uB);

    m_mass = pulleyInvMass(m_invMassA, m_invMassB, m_invIA, m_invIB, m_ratio, ruA, ruB);
    // Stays zero when neither body can respond, so the impulses computed from it are zero too.
    if (m_mass > b2_fixedZero)
        m_mass = m_mass.reciprocal();

    if (data.step.warmStarting)
    {
        // Rescales last step's impulse to the new step length before applying it again.
        m_impulse = m_impulse * data.step.dtRatio;

        const b2Vec2 PA = (-m_impulse) * m_uA;
        const b2Vec2 PB = ((-m_ratio) * m_impulse) * m_uB;

        vA += m_invMassA * PA;
        wA += m_invIA * b2Cross(m_rA, PA);
        vB += m_invMassB * PB;
        wB += m_invIB * b2Cross(m_rB, PB);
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

void b2PulleyJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Vec2 vpA = vA + b2Cross(wA, m_rA);
    const b2Vec2 vpB = vB + b2Cross(wB, m_rB);

    // Rate of change of the position error C. If A drops at speed 1 along uA while B rests, Cdot
    // is -1; with unit masses, ratio 1 and no rotation the impulse is 0.5, leaving A dropping at
    // 0.5 and B rising at 0.5.
    const b2Fixed Cdot = -b2Dot(m_uA, vpA) - m_ratio * b2Dot(m_uB, vpB);
    const b2Fixed impulse = (-m_mass) * Cdot;
    // The total is not clamped, so the constraint acts in both directions.
    m_impulse += impulse;

    const b2Vec2 PA = (-impulse) * m_uA;
    const b2Vec2 PB = ((-m_ratio) * impulse) * m_uB;
    vA += m_invMassA * PA;
    wA += m_invIA * b2Cross(m_rA, PA);
    vB += m_invMassB * PB;
    wB += m_invIB * b2Cross(m_rB, PB);

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

bool b2PulleyJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2Vec2 cA = data.positions[m_indexA].c;
    b2Fixed aA = data.positions[m_indexA].a;
    b2Vec2 cB = data.positions[m_indexB].c;
    b2Fixed aB = data.positions[m_indexB].a;

    const b2Rot qA(aA), qB(aB);

    // Arms and directions are local here because each pass moves the bodies, which makes the
    // cached ones stale.
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);

    b2Vec2 uA = cA + rA - m_groundAnchorA;
    b2Vec2 uB = cB + rB - m_groundAnchorB;
    const b2Fixed lengthA = segmentDirection(&uA);
    const b2Fixed lengthB = segmentDirection(&uB);

    const b2Fixed ruA = b2Cross(rA, uA);
    const b2Fixed ruB = b2Cross(rB, uB);

    b2Fixed mass = pulleyInvMass(m_invMassA, m_invMassB, m_invIA, m_invIB, m_ratio, ruA, ruB);
    if (mass > b2_fixedZero)
        mass = mass.reciprocal();

    // Negative when the rope is too long: 7 - 4 - 2 × 2 = -1, which yields a positive impulse that
    // shortens both sides.
    const b2Fixed C = m_constant - lengthA - m_ratio * lengthB;
    const b2Fixed linearError = b2Abs(C);

    const b2Fixed impulse = (-mass) * C;

    const b2Vec2 PA = (-impulse) * uA;
    const b2Vec2 PB = ((-m_ratio) * impulse) * uB;

    cA += m_invMassA * PA;
    aA += m_invIA * b2Cross(rA, PA);
    cB += m_invMassB * PB;
    aB += m_invIB * b2Cross(rB, PB);

    data.positions[m_indexA].c = cA;
    data.positions[m_indexA].a = aA;
    data.positions[m_indexB].c = cB;
    data.positions[m_indexB].a = aB;

    // Judges the error found before this pass's correction.
    return linearError < b2_linearSlop;
}
