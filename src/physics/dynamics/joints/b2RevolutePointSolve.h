#pragma once

// The point-only velocity pass of the revolute joint, inline: the island
// runs it for every such joint and iteration, where a call's set-up costs a
// fifth of the work.

#include "physics/dynamics/b2TimeStep.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"

inline __attribute__((always_inline)) void b2RevoluteJoint::SolvePointVelocity(b2Vec2* vA, b2Fixed* wA, b2Vec2* vB,
                                                                                b2Fixed* wB)
{
    const b2Vec2 Cdot = *vB + b2Cross(*wB, m_rB) - *vA - b2Cross(*wA, m_rA);
    const b2Vec2 impulse = m_mass.Solve22(-Cdot, m_invDet22);

    m_impulse.x += impulse.x;
    m_impulse.y += impulse.y;

    *vA -= m_invMassA * impulse;
    *wA -= m_invIA * b2Cross(m_rA, impulse);

    *vB += m_invMassB * impulse;
    *wB += m_invIB * b2Cross(m_rB, impulse);
}

namespace b2RevolutePointDetail
{

// Hides a pointer's value from the optimiser, so that what is read through
// it afterwards is loaded again where it is used rather than held in a
// register across the whole pass and spilled.
template <typename T>
inline __attribute__((always_inline)) T* reload(T* p)
{
    asm("" : "+r"(p));
    return p;
}

}  // namespace b2RevolutePointDetail

// SolvePointVelocity on the velocities in place: the impulse from the four
// velocities, then each body's velocities read again and moved by it.
inline __attribute__((always_inline)) void b2RevoluteJoint::SolvePointOnly(b2Velocity* velocities)
{
    using b2RevolutePointDetail::reload;
    const b2RevoluteJoint* joint = this;
    const b2Velocity* velocityA = velocities + joint->m_indexA;
    const b2Velocity* velocityB = velocities + joint->m_indexB;

    const b2Vec2 Cdot = velocityB->v + b2Cross(velocityB->w, joint->m_rB) - velocityA->v -
                        b2Cross(velocityA->w, joint->m_rA);
    const b2Vec2 impulse = joint->m_mass.Solve22(-Cdot, joint->m_invDet22);

    // One component at a time: the optimiser would otherwise pack pairs of
    // them into a vector register and back, which costs more than the
    // integer additions to memory.
    b2RevoluteJoint* self = reload(this);
    self->m_impulse.x += impulse.x;
    self = reload(self);
    self->m_impulse.y += impulse.y;

    self = reload(self);
    b2Velocity* a = reload(velocities) + self->m_indexA;
    a->v.x -= self->m_invMassA * impulse.x;
    a = reload(a);
    a->v.y -= self->m_invMassA * impulse.y;
    a = reload(a);
    a->w -= self->m_invIA * b2Cross(self->m_rA, impulse);

    self = reload(self);
    b2Velocity* b = reload(velocities) + self->m_indexB;
    b->v.x += self->m_invMassB * impulse.x;
    b = reload(b);
    b->v.y += self->m_invMassB * impulse.y;
    b = reload(b);
    b->w += self->m_invIB * b2Cross(self->m_rB, impulse);
}

// One joint of an island's velocity pass, packed: the fields the point pass
// reads, side by side in the island's order, so that the pass streams
// through about one cache line a joint instead of gathering five lines of
// each joint object (the joint objects lie wherever they were allocated,
// in no order the island's search follows). A joint that is not point-only
// (or not revolute) keeps only its pointer, and indexA is -1.
struct b2RevolutePointRow
{
    int32_t indexA;
    int32_t indexB;
    b2Fixed invMassA;
    b2Fixed invMassB;
    b2Fixed invIA;
    b2Fixed invIB;
    b2Vec2 rA;
    b2Vec2 rB;
    b2Fixed k11, k12, k21, k22;  // the upper-left block of the joint's mass
    b2Fixed invDet22;
    b2Vec2 impulse;
    b2Joint* joint;
    // The anchors from the centres of mass in the bodies' frames, for the
    // position pass.
    b2Vec2 anchorA;
    b2Vec2 anchorB;

    void Load(b2Joint* j)
    {
        joint = j;
        if (j->GetType() != e_revoluteJoint || !static_cast<b2RevoluteJoint*>(j)->m_pointOnly)
        {
            indexA = -1;
            return;
        }
        const b2RevoluteJoint* r = static_cast<const b2RevoluteJoint*>(j);
        indexA = r->m_indexA;
        indexB = r->m_indexB;
        invMassA = r->m_invMassA;
        invMassB = r->m_invMassB;
        invIA = r->m_invIA;
        invIB = r->m_invIB;
        rA = r->m_rA;
        rB = r->m_rB;
        k11 = r->m_mass.ex.x;
        k12 = r->m_mass.ey.x;
        k21 = r->m_mass.ex.y;
        k22 = r->m_mass.ey.y;
        invDet22 = r->m_invDet22;
        impulse = b2Vec2(r->m_impulse.x, r->m_impulse.y);
        anchorA = r->m_localAnchorA - r->m_localCenterA;
        anchorB = r->m_localAnchorB - r->m_localCenterB;
    }

    // The joint keeps its impulse once the iterations are done.
    void Store() const
    {
        if (indexA < 0)
            return;
        b2RevoluteJoint* r = static_cast<b2RevoluteJoint*>(joint);
        r->m_impulse.x = impulse.x;
        r->m_impulse.y = impulse.y;
    }
};

// b2RevoluteJoint::SolvePointOnly on a packed row: the same products in the
// same order (b2Mat33::Solve22 written out on the row's block).
inline __attribute__((always_inline)) void b2SolveRevolutePointRow(b2RevolutePointRow* row, b2Velocity* velocities)
{
    using b2RevolutePointDetail::reload;
    const b2Velocity* velocityA = velocities + row->indexA;
    const b2Velocity* velocityB = velocities + row->indexB;

    const b2Vec2 Cdot =
        velocityB->v + b2Cross(velocityB->w, row->rB) - velocityA->v - b2Cross(velocityA->w, row->rA);
    const b2Vec2 b = -Cdot;
    const b2Vec2 impulse(row->invDet22 * (row->k22 * b.x - row->k12 * b.y),
                         row->invDet22 * (row->k11 * b.y - row->k21 * b.x));

    row = reload(row);
    row->impulse.x += impulse.x;
    row = reload(row);
    row->impulse.y += impulse.y;

    row = reload(row);
    b2Velocity* a = reload(velocities) + row->indexA;
    a->v.x -= row->invMassA * impulse.x;
    a = reload(a);
    a->v.y -= row->invMassA * impulse.y;
    a = reload(a);
    a->w -= row->invIA * b2Cross(row->rA, impulse);

    row = reload(row);
    b2Velocity* bodyB = reload(velocities) + row->indexB;
    bodyB->v.x += row->invMassB * impulse.x;
    bodyB = reload(bodyB);
    bodyB->v.y += row->invMassB * impulse.y;
    bodyB = reload(bodyB);
    bodyB->w += row->invIB * b2Cross(row->rB, impulse);
}

// b2RevoluteJoint::SolvePositionConstraints of a packed row's joint: a joint
// that is point-only in the velocity pass has no angle limit at work, so
// its position pass is the point correction alone (and its angular error
// 0). The same products in the same order.
inline bool b2SolveRevolutePointRowPosition(const b2RevolutePointRow* row, b2Position* positions)
{
    b2Position* positionA = positions + row->indexA;
    b2Position* positionB = positions + row->indexB;
    b2Vec2 cA = positionA->c;
    b2Fixed aA = positionA->a;
    b2Vec2 cB = positionB->c;
    b2Fixed aB = positionB->a;

    const b2Fixed mA = row->invMassA, mB = row->invMassB;
    const b2Fixed iA = row->invIA, iB = row->invIB;

    const b2Rot qA(aA);
    const b2Rot qB(aB);
    const b2Vec2 rA = b2Mul(qA, row->anchorA);
    const b2Vec2 rB = b2Mul(qB, row->anchorB);

    const b2Vec2 C = cB + rB - cA - rA;
    const bool positionSettled = C.LengthAtMost(b2_linearSlop);

    b2Mat22 K;
    K.ex.x = mA + mB + (iA * rA.y) * rA.y + (iB * rB.y) * rB.y;
    K.ex.y = ((-iA) * rA.x) * rA.y - (iB * rB.x) * rB.y;
    K.ey.x = K.ex.y;
    K.ey.y = mA + mB + (iA * rA.x) * rA.x + (iB * rB.x) * rB.x;

    const b2Vec2 impulse = -K.Solve(C);

    cA -= mA * impulse;
    aA -= iA * b2Cross(rA, impulse);
    cB += mB * impulse;
    aB += iB * b2Cross(rB, impulse);

    positionA->c = cA;
    positionA->a = aA;
    positionB->c = cB;
    positionB->a = aB;
    return positionSettled;
}
