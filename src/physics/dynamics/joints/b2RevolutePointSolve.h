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

inline __attribute__((always_inline)) void b2RevoluteJoint::SolvePointOnly(b2Velocity* velocities)
{
    b2Velocity& velocityA = velocities[m_indexA];
    b2Velocity& velocityB = velocities[m_indexB];
    b2Vec2 vA = velocityA.v;
    b2Fixed wA = velocityA.w;
    b2Vec2 vB = velocityB.v;
    b2Fixed wB = velocityB.w;

    SolvePointVelocity(&vA, &wA, &vB, &wB);

    velocityA.v = vA;
    velocityA.w = wA;
    velocityB.v = vB;
    velocityB.w = wB;
}
