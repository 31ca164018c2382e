/*
 * Solves a one-dimensional constraint along the line between two body anchors, either rigid or
 * softened into a spring when the frequency is above zero. InitVelocityConstraints must run first
 * in a step: it caches body data, the axis, the lever arms and the effective mass that both solve
 * passes read. The velocity pass then adds corrections to the accumulated m_impulse, which also
 * serves as the next step's warm start and as the source of the reaction force. The position pass
 * moves the bodies directly and acts on rigid joints only.
 */
#include "physics/dynamics/joints/b2DistanceJoint.h"

#include "physics/dynamics/b2Body.h"
#include "physics/common/b2Settings.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2TimeStep.h"

namespace
{

// Anchors closer than this have no usable direction.
constexpr b2Fixed kMinDirectionLength = b2Fixed::fromRaw(328);

}  // namespace

// Both bodies must be non-null, as they convert the world anchors to local ones. Anchors at (0, 0)
// and (3, 4) give a length of 5.
void b2DistanceJointDef::Initialize(b2Body* bA, b2Body* bB, const b2Vec2& anchorA, const b2Vec2& anchorB)
{
    bodyA = bA;
    bodyB = bB;
    localAnchorA = bodyA->GetLocalPoint(anchorA);
    localAnchorB = bodyB->GetLocalPoint(anchorB);
    const b2Vec2 d = anchorB - anchorA;
    length = d.Length();
}

b2DistanceJoint::b2DistanceJoint(const b2DistanceJointDef* def)
    : b2Joint(def),
      m_frequencyHz(def->frequencyHz),
      m_dampingRatio(def->dampingRatio),
      m_localAnchorA(def->localAnchorA),
      m_localAnchorB(def->localAnchorB),
      m_length(def->length)
{
}

b2Vec2 b2DistanceJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

b2Vec2 b2DistanceJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

b2Vec2 b2DistanceJoint::GetReactionForce(b2Fixed inv_dt) const
{
    // The accumulated impulse divided by the step time is a force; m_u points from anchor A to
    // anchor B, so this is the force on body B.
    return (inv_dt * m_impulse) * m_u;
}

b2Fixed b2DistanceJoint::GetReactionTorque(b2Fixed) const
{
    return b2_fixedZero;
}

void b2DistanceJoint::Dump() {}

void b2DistanceJoint::Write(b2StateStream* stream) const
{
    // The field order here must match Read exactly, as nothing in the stream calls here names a
    // field.
    b2Joint::Write(stream);
    stream->WriteFixed(m_frequencyHz);
    stream->WriteFixed(m_dampingRatio);
    stream->WriteFixed(m_bias);
    stream->WriteVec2(m_localAnchorA);
    stream->WriteVec2(m_localAnchorB);
    stream->WriteFixed(m_gamma);
    stream->WriteFixed(m_impulse);
    stream->WriteFixed(m_length);
}

void b2DistanceJoint::Read(b2StateStream* stream)
{
    // Everything goes into locals first, so a stream that fails partway leaves the joint as it
    // was.
    const BaseRecord base = ReadBase(stream);
    const b2Fixed frequencyHz = stream->ReadFixed();
    const b2Fixed dampingRatio = stream->ReadFixed();
    const b2Fixed bias = stream->ReadFixed();
    const b2Vec2 localAnchorA = stream->ReadVec2();
    const b2Vec2 localAnchorB = stream->ReadVec2();
    const b2Fixed gamma = stream->ReadFixed();
    const b2Fixed impulse = stream->ReadFixed();
    const b2Fixed length = stream->ReadFixed();
    if (stream->HasFailed())
        return;

    ApplyBase(base);
    m_frequencyHz = frequencyHz;
    m_dampingRatio = dampingRatio;
    m_bias = bias;
    m_localAnchorA = localAnchorA;
    m_localAnchorB = localAnchorB;
    m_gamma = gamma;
    m_impulse = impulse;
    m_length = length;
}

void b2DistanceJoint::InitVelocityConstraints(const b2SolverData& data)
{
    // Must come first: the indices it fills select the array entries read below.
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

    const b2Fixed length = m_u.Length();
    // A zero axis makes each impulse vector P zero, so nearly coincident anchors are not pushed in
    // an arbitrary direction.
    if (length >= kMinDirectionLength)
        m_u = length.reciprocal() * m_u;
    else
        m_u.SetZero();

    const b2Fixed crAu = b2Cross(m_rA, m_u);
    const b2Fixed crBu = b2Cross(m_rB, m_u);
    // Inverse mass seen along the axis, including how easily each body turns about its lever arm.
    // With inverse masses 1 and 1 and no turning part it is 2, so m_mass is 0.5.
    b2Fixed invMass = m_invMassA + (m_invIA * crAu) * crAu + m_invMassB + (m_invIB * crBu) * crBu;

    m_mass = invMass != b2_fixedZero ? invMass.reciprocal() : b2_fixedZero;

    if (m_frequencyHz > b2_fixedZero)
    {
        const b2Fixed C = length - m_length;
        // Needs the rigid m_mass computed above, and sets the m_gamma that is added next. An
        // inverse mass of 2 with a gamma of 2 lowers m_mass from 0.5 to 0.25.
        ComputeSpring(m_mass, C, m_frequencyHz, m_dampingRatio, data.step.dt, &m_gamma, &m_bias);

        invMass += m_gamma;
        m_mass = invMass != b2_fixedZero ? invMass.reciprocal() : b2_fixedZero;
    }
    else
    {
        // Clearing both reduces the velocity formula to the rigid case, even after a switch from
        // spring to rigid.
        m_gamma = b2_fixedZero;
        m_bias = b2_fixedZero;
    }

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
        // m_impulse is a running sum for this step, so without warm starting it must begin at
        // zero.
        m_impulse = b2_fixedZero;
    }

    data.velocities[m_indexA].v = vA;
    data.velocities[m_indexA].w = wA;
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

void b2DistanceJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2Vec2 vA = data.velocities[m_indexA].v;
    b2Fixed wA = data.velocities[m_indexA].w;
    b2Vec2 vB = data.velocities[m_indexB].v;
    b2Fixed wB = data.velocities[m_indexB].w;

    const b2Vec2 vpA = vA + b2Cross(wA, m_rA);
    const b2Vec2 vpB = vB + b2Cross(wB, m_rB);
    // Speed at which the anchors separate; negative when they approach.
    const b2Fixed Cdot = b2Dot(m_u, vpB - vpA);

    // The gamma term uses the sum before this pass is added. For a rigid joint with Cdot 2 and
    // m_mass 0.5 the impulse is -1; with inverse masses of 1 and no turning, each body changes
    // speed by 1 and Cdot becomes 0.
    const b2Fixed impulse = (-m_mass) * (Cdot + m_bias + m_gamma * m_impulse);
    m_impulse += impulse;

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

bool b2DistanceJoint::SolvePositionConstraints(const b2SolverData& data)
{
    // A spring has no position error to correct.
    if (m_frequencyHz > b2_fixedZero)
        return true;

    b2Vec2 cA = data.positions[m_indexA].c;
    b2Fixed aA = data.positions[m_indexA].a;
    b2Vec2 cB = data.positions[m_indexB].c;
    b2Fixed aB = data.positions[m_indexB].a;

    const b2Rot qA(aA), qB(aB);

    // The arms and axis are rebuilt from the current positions, since m_rA, m_rB and m_u date from
    // the start of the step.
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    b2Vec2 u = cB + rB - cA - rA;

    const b2Fixed length = u.Normalize();
    // The clamp limits how far one pass can move the bodies; a larger error is worked off over
    // several passes.
    const b2Fixed C = b2Clamp(length - m_length, -b2_maxLinearCorrection, b2_maxLinearCorrection);

    // This impulse shifts positions only, so it is not added to m_impulse.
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

    // Tests the error found before this correction, so a pass that removes a large error still
    // returns false.
    return b2Abs(C) < b2_linearSlop;
}
