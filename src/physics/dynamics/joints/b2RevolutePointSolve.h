#pragma once

// The point constraint of the revolute joint, one kernel for the velocity
// pass and one for the position pass, each serving the joint object and its
// packed row; inline: the island runs them for every such joint and
// iteration, where a call's set-up costs a fifth of the work.

#include "physics/common/b2ForceInline.h"
#include "physics/dynamics/b2TimeStep.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"

namespace b2RevolutePointDetail
{

// Hides a pointer's value from the optimiser, so that what is read through
// it afterwards is loaded again where it is used rather than held in a
// register across the whole pass and spilled.
template <typename T>
B2_FORCE_INLINE T* reload(T* p)
{
    asm("" : "+r"(p));
    return p;
}

}  // namespace b2RevolutePointDetail

// The point pass on the velocities in place, for a joint object and for
// its packed row alike: the impulse from the four velocities (the upper-left
// block of the joint's mass solved with the reciprocal of its determinant),
// then each body's velocities read again and moved by it. Fields reads the
// holder's values.
template <typename Fields, typename Holder>
B2_FORCE_INLINE void b2SolveRevolutePoint(Holder* holder, b2Velocity* velocities)
{
    using b2RevolutePointDetail::reload;
    const b2Velocity* velocityA = velocities + Fields::indexA(holder);
    const b2Velocity* velocityB = velocities + Fields::indexB(holder);

    const b2Vec2 Cdot = velocityB->v + b2Cross(velocityB->w, Fields::rB(holder)) - velocityA->v -
                        b2Cross(velocityA->w, Fields::rA(holder));
    const b2Vec2 b = -Cdot;
    const b2Fixed invDet22 = Fields::invDet22(holder);
    const b2Vec2 impulse(invDet22 * (Fields::k22(holder) * b.x - Fields::k12(holder) * b.y),
                         invDet22 * (Fields::k11(holder) * b.y - Fields::k21(holder) * b.x));

    // One component at a time: the optimiser would otherwise pack pairs of
    // them into a vector register and back, which costs more than the
    // integer additions to memory.
    holder = reload(holder);
    Fields::impulse(holder).x += impulse.x;
    holder = reload(holder);
    Fields::impulse(holder).y += impulse.y;

    holder = reload(holder);
    b2Velocity* a = reload(velocities) + Fields::indexA(holder);
    a->v.x -= Fields::invMassA(holder) * impulse.x;
    a = reload(a);
    a->v.y -= Fields::invMassA(holder) * impulse.y;
    a = reload(a);
    a->w -= Fields::invIA(holder) * b2Cross(Fields::rA(holder), impulse);

    holder = reload(holder);
    b2Velocity* bodyB = reload(velocities) + Fields::indexB(holder);
    bodyB->v.x += Fields::invMassB(holder) * impulse.x;
    bodyB = reload(bodyB);
    bodyB->v.y += Fields::invMassB(holder) * impulse.y;
    bodyB = reload(bodyB);
    bodyB->w += Fields::invIB(holder) * b2Cross(Fields::rB(holder), impulse);
}

// The point pass's values in a joint object.
struct b2RevoluteJointPointFields
{
    using J = b2RevoluteJoint;
    static int32_t indexA(const J* j) { return j->m_indexA; }
    static int32_t indexB(const J* j) { return j->m_indexB; }
    static b2Fixed invMassA(const J* j) { return j->m_invMassA; }
    static b2Fixed invMassB(const J* j) { return j->m_invMassB; }
    static b2Fixed invIA(const J* j) { return j->m_invIA; }
    static b2Fixed invIB(const J* j) { return j->m_invIB; }
    static const b2Vec2& rA(const J* j) { return j->m_rA; }
    static const b2Vec2& rB(const J* j) { return j->m_rB; }
    static b2Fixed k11(const J* j) { return j->m_mass.ex.x; }
    static b2Fixed k12(const J* j) { return j->m_mass.ey.x; }
    static b2Fixed k21(const J* j) { return j->m_mass.ex.y; }
    static b2Fixed k22(const J* j) { return j->m_mass.ey.y; }
    static b2Fixed invDet22(const J* j) { return j->m_invDet22; }
    static b2Vec3& impulse(J* j) { return j->m_impulse; }
};

B2_FORCE_INLINE void b2RevoluteJoint::SolvePointOnly(b2Velocity* velocities)
{
    b2SolveRevolutePoint<b2RevoluteJointPointFields>(this, velocities);
}

// The point correction of the position pass: the anchors (from the centres
// of mass, in the bodies' frames) turned with the bodies, the separation C
// and the impulse -K⁻¹ C applied. True when C was within the linear slop
// before the correction.
B2_FORCE_INLINE bool b2SolveRevolutePointPosition(b2Vec2* cA, b2Fixed* aA, b2Vec2* cB, b2Fixed* aB, b2Fixed mA, b2Fixed mB,
                                         b2Fixed iA, b2Fixed iB, const b2Vec2& anchorA, const b2Vec2& anchorB)
{
    const b2Rot qA(*aA);
    const b2Rot qB(*aB);
    const b2Vec2 rA = b2Mul(qA, anchorA);
    const b2Vec2 rB = b2Mul(qB, anchorB);

    const b2Vec2 C = *cB + rB - *cA - rA;
    const bool positionSettled = C.LengthAtMost(b2_linearSlop);

    // Grouped differently from the velocity matrix on purpose.
    b2Mat22 K;
    K.ex.x = mA + mB + (iA * rA.y) * rA.y + (iB * rB.y) * rB.y;
    K.ex.y = ((-iA) * rA.x) * rA.y - (iB * rB.x) * rB.y;
    K.ey.x = K.ex.y;
    K.ey.y = mA + mB + (iA * rA.x) * rA.x + (iB * rB.x) * rB.x;

    const b2Vec2 impulse = -K.Solve(C);

    *cA -= mA * impulse;
    *aA -= iA * b2Cross(rA, impulse);
    *cB += mB * impulse;
    *aB += iB * b2Cross(rB, impulse);
    return positionSettled;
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

// The point pass's values in a packed row.
struct b2RevoluteRowPointFields
{
    using R = b2RevolutePointRow;
    static int32_t indexA(const R* r) { return r->indexA; }
    static int32_t indexB(const R* r) { return r->indexB; }
    static b2Fixed invMassA(const R* r) { return r->invMassA; }
    static b2Fixed invMassB(const R* r) { return r->invMassB; }
    static b2Fixed invIA(const R* r) { return r->invIA; }
    static b2Fixed invIB(const R* r) { return r->invIB; }
    static const b2Vec2& rA(const R* r) { return r->rA; }
    static const b2Vec2& rB(const R* r) { return r->rB; }
    static b2Fixed k11(const R* r) { return r->k11; }
    static b2Fixed k12(const R* r) { return r->k12; }
    static b2Fixed k21(const R* r) { return r->k21; }
    static b2Fixed k22(const R* r) { return r->k22; }
    static b2Fixed invDet22(const R* r) { return r->invDet22; }
    static b2Vec2& impulse(R* r) { return r->impulse; }
};

// b2RevoluteJoint::SolvePointOnly on a packed row.
B2_FORCE_INLINE void b2SolveRevolutePointRow(b2RevolutePointRow* row, b2Velocity* velocities)
{
    b2SolveRevolutePoint<b2RevoluteRowPointFields>(row, velocities);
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

    const bool positionSettled = b2SolveRevolutePointPosition(&cA, &aA, &cB, &aB, row->invMassA, row->invMassB,
                                                              row->invIA, row->invIB, row->anchorA, row->anchorB);

    positionA->c = cA;
    positionA->a = aA;
    positionB->c = cB;
    positionB->a = aB;
    return positionSettled;
}
