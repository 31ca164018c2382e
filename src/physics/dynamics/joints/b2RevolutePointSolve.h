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
