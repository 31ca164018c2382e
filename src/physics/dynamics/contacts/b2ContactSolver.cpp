#include "physics/dynamics/contacts/b2ContactSolver.h"
#include "physics/common/b2ForceInline.h"

#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "physics/dynamics/contacts/b2ContactVectorSolver.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/common/b2Settings.h"
#include "physics/common/b2StackAllocator.h"
#include "physics/common/b2VectorUnits.h"

#include <cstdint>

namespace
{

constexpr b2Fixed kMinSeparation = b2Fixed::fromRaw(-981);     // -3 linear slops
constexpr b2Fixed kMinToiSeparation = b2Fixed::fromRaw(-491);  // -1.5 linear slops, rounded down

// Relative velocity of the contact point on B with respect to A.
b2Vec2 relativeVelocity(const b2Vec2& vA, b2Fixed wA, const b2Vec2& rA, const b2Vec2& vB, b2Fixed wB,
                        const b2Vec2& rB)
{
    return vB + b2Cross(wB, rB) - vA - b2Cross(wA, rA);
}

// The body origin from its centre of mass; most bodies have their centre
// at the origin, where the rotated offset is exactly 0.
b2Vec2 bodyOrigin(const b2Vec2& c, const b2Rot& q, const b2Vec2& localCenter)
{
    if (localCenter.x.raw() == 0 && localCenter.y.raw() == 0)
        return c;
    return c - b2Mul(q, localCenter);
}

b2Fixed reciprocalOrZero(b2Fixed k)
{
    return k > b2_fixedZero ? k.reciprocal() : b2_fixedZero;
}

// factor × (separation + slop) in 64 bits, so no intermediate sum wraps, and
// limited to [-maxLinearCorrection, 0].
b2Fixed positionCorrection(b2Fixed separation, int64_t factor)
{
    const int64_t scaled = static_cast<int64_t>(separation.raw()) * factor + factor * b2_linearSlop.raw();
    const b2Fixed C = b2Fixed::fromRaw(static_cast<int32_t>(scaled >> 16));
    return b2Clamp(C, -b2_maxLinearCorrection, b2_fixedZero);
}

}  // namespace

b2ContactSolver::b2ContactSolver(b2ContactSolverDef* def)
{
    m_step = def->step;
    m_allocator = def->allocator;
    m_count = def->count > 0 ? def->count : 0;
    // Both arrays must have a size that fits the allocator's 32-bit sizes.
    if (static_cast<int64_t>(m_count) * static_cast<int64_t>(sizeof(b2ContactVelocityConstraint)) > INT32_MAX)
        m_count = 0;
    m_positionConstraints = static_cast<b2ContactPositionConstraint*>(
        m_allocator->Allocate(m_count * static_cast<int32_t>(sizeof(b2ContactPositionConstraint))));
    m_velocityConstraints = static_cast<b2ContactVelocityConstraint*>(
        m_allocator->Allocate(m_count * static_cast<int32_t>(sizeof(b2ContactVelocityConstraint))));
    m_positions = def->positions;
    m_velocities = def->velocities;
    m_contacts = def->contacts;

    // Out of scratch entries: solve nothing rather than write through null.
    if (m_positionConstraints == nullptr || m_velocityConstraints == nullptr)
        m_count = 0;

    for (int32_t i = 0; i < m_count; ++i)
    {
        b2Contact* contact = m_contacts[i];

        const b2Fixture* fixtureA = contact->m_fixtureA;
        const b2Fixture* fixtureB = contact->m_fixtureB;
        const b2Fixed radiusA = fixtureA->m_shape->m_radius;
        const b2Fixed radiusB = fixtureB->m_shape->m_radius;
        b2Body* bodyA = fixtureA->m_body;
        b2Body* bodyB = fixtureB->m_body;
        const b2Manifold* manifold = contact->GetManifold();

        int32_t pointCount = manifold->pointCount;
        if (pointCount < 0)
            pointCount = 0;
        if (pointCount > b2_maxManifoldPoints)
            pointCount = b2_maxManifoldPoints;

        b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
        vc->friction = contact->m_friction;
        vc->restitution = contact->m_restitution;
        vc->tangentSpeed = contact->m_tangentSpeed;
        vc->indexA = bodyA->m_islandIndex;
        vc->indexB = bodyB->m_islandIndex;
        vc->invMassA = bodyA->m_invMass;
        vc->invMassB = bodyB->m_invMass;
        vc->invIA = bodyA->m_invI;
        vc->invIB = bodyB->m_invI;
        vc->contactIndex = i;
        vc->pointCount = pointCount;
        vc->K.SetZero();
        vc->normalMass.SetZero();
        vc->normal.SetZero();

        b2ContactPositionConstraint* pc = m_positionConstraints + i;
        pc->indexA = bodyA->m_islandIndex;
        pc->indexB = bodyB->m_islandIndex;
        pc->invMassA = bodyA->m_invMass;
        pc->invMassB = bodyB->m_invMass;
        pc->localCenterA = bodyA->m_sweep.localCenter;
        pc->localCenterB = bodyB->m_sweep.localCenter;
        pc->invIA = bodyA->m_invI;
        pc->invIB = bodyB->m_invI;
        pc->localNormal = manifold->localNormal;
        pc->localPoint = manifold->localPoint;
        pc->pointCount = pointCount;
        pc->radiusA = radiusA;
        pc->radiusB = radiusB;
        pc->type = manifold->type;
        pc->bodyA = bodyA;
        pc->bodyB = bodyB;

        for (int32_t j = 0; j < b2_maxManifoldPoints; ++j)
        {
            b2VelocityConstraintPoint* vcp = vc->points + j;
            const b2ManifoldPoint* cp = manifold->points + j;
            const bool used = j < pointCount;

            if (used && m_step.warmStarting)
            {
                vcp->normalImpulse = m_step.dtRatio * cp->normalImpulse;
                vcp->tangentImpulse = m_step.dtRatio * cp->tangentImpulse;
            }
            else
            {
                vcp->normalImpulse = b2_fixedZero;
                vcp->tangentImpulse = b2_fixedZero;
            }
            vcp->rA.SetZero();
            vcp->rB.SetZero();
            vcp->normalMass = b2_fixedZero;
            vcp->tangentMass = b2_fixedZero;
            vcp->velocityBias = b2_fixedZero;

            if (used)
                pc->localPoints[j] = cp->localPoint;
            else
                pc->localPoints[j].SetZero();
        }
    }
}

b2ContactSolver::~b2ContactSolver()
{
    // Allocated last, so released first.
    if (m_vectorSolver != nullptr)
        b2ContactVectorSolver::Destroy(m_vectorSolver, m_allocator);
    m_allocator->Free(m_velocityConstraints);
    m_allocator->Free(m_positionConstraints);
}

void b2ContactSolver::InitializeVelocityConstraints()
{
    for (int32_t i = 0; i < m_count; ++i)
    {
        b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
        const b2ContactPositionConstraint* pc = m_positionConstraints + i;

        const b2Fixed radiusA = pc->radiusA;
        const b2Fixed radiusB = pc->radiusB;
        const b2Manifold* manifold = m_contacts[vc->contactIndex]->GetManifold();

        const int32_t indexA = vc->indexA;
        const int32_t indexB = vc->indexB;

        const b2Fixed mA = vc->invMassA;
        const b2Fixed mB = vc->invMassB;
        const b2Fixed iA = vc->invIA;
        const b2Fixed iB = vc->invIB;
        const b2Vec2 localCenterA = pc->localCenterA;
        const b2Vec2 localCenterB = pc->localCenterB;

        const b2Vec2 cA = m_positions[indexA].c;
        const b2Fixed aA = m_positions[indexA].a;
        const b2Vec2 cB = m_positions[indexB].c;
        const b2Fixed aB = m_positions[indexB].a;

        b2Transform xfA, xfB;
        xfA.q = pc->bodyA->RotationAt(aA);
        xfB.q = pc->bodyB->RotationAt(aB);
        xfA.p = bodyOrigin(cA, xfA.q, localCenterA);
        xfB.p = bodyOrigin(cB, xfB.q, localCenterB);

        b2WorldManifold worldManifold;
        worldManifold.Initialize(manifold, xfA, radiusA, xfB, radiusB);

        vc->normal = worldManifold.normal;
        const b2Vec2 normal = vc->normal;
        const b2Vec2 tangent(normal.y, -normal.x);

        // A zero inverse inertia makes every term it multiplies 0 (products
        // of raw 0 are 0, and sums wrap), so those terms are left out.
        const bool turnsA = iA.raw() != 0;
        const bool turnsB = iB.raw() != 0;
        const b2Fixed linearMass = mA + mB;
        const auto angularTerm = [](b2Fixed inertia, bool turns, b2Fixed r1, b2Fixed r2) {
            return turns ? (inertia * r1) * r2 : b2_fixedZero;
        };

        // Normal arms and effective masses, kept for the block solver.
        b2Fixed rnA[b2_maxManifoldPoints] = {};
        b2Fixed rnB[b2_maxManifoldPoints] = {};
        b2Fixed kNormal[b2_maxManifoldPoints] = {};

        const int32_t pointCount = vc->pointCount;
        for (int32_t j = 0; j < pointCount; ++j)
        {
            b2VelocityConstraintPoint* vcp = vc->points + j;

            const b2Vec2 rA = worldManifold.points[j] - cA;
            const b2Vec2 rB = worldManifold.points[j] - cB;
            vcp->rA = rA;
            vcp->rB = rB;

            if (turnsA)
                rnA[j] = b2Cross(rA, normal);
            if (turnsB)
                rnB[j] = b2Cross(rB, normal);
            kNormal[j] = linearMass + angularTerm(iA, turnsA, rnA[j], rnA[j]) + angularTerm(iB, turnsB, rnB[j], rnB[j]);
            vcp->normalMass = reciprocalOrZero(kNormal[j]);

            b2Fixed kTangent = linearMass;
            if (turnsA)
            {
                const b2Fixed rtA = b2Cross(rA, tangent);
                kTangent += (iA * rtA) * rtA;
            }
            if (turnsB)
            {
                const b2Fixed rtB = b2Cross(rB, tangent);
                kTangent += (iB * rtB) * rtB;
            }
            vcp->tangentMass = reciprocalOrZero(kTangent);

            // Restitution only above the velocity threshold, so resting
            // contacts do not jitter; without restitution the bias is 0
            // whatever the approach speed.
            vcp->velocityBias = b2_fixedZero;
            if (vc->restitution.raw() != 0)
            {
                const b2Velocity& velA = m_velocities[indexA];
                const b2Velocity& velB = m_velocities[indexB];
                const b2Fixed vRel = b2Dot(normal, relativeVelocity(velA.v, velA.w, rA, velB.v, velB.w, rB));
                if (vRel < -b2_velocityThreshold)
                    vcp->velocityBias = (-vc->restitution) * vRel;
            }
        }

        if (pointCount == 2)
        {
            // The diagonal of K is the two points' normal effective masses.
            const b2Fixed k11 = kNormal[0];
            const b2Fixed k22 = kNormal[1];
            const b2Fixed k12 =
                linearMass + angularTerm(iA, turnsA, rnA[0], rnA[1]) + angularTerm(iB, turnsB, rnB[0], rnB[1]);

            // The block solver only for a well-conditioned K; otherwise the
            // second point is dropped for this step.
            if (k11 * k11 < (k11 * k22 - k12 * k12) * b2_blockSolverMaxCondition)
            {
                vc->K.ex.Set(k11, k12);
                vc->K.ey.Set(k12, k22);
                vc->normalMass = vc->K.GetInverse();
            }
            else
            {
                vc->pointCount = 1;
            }
        }
    }
}

namespace
{

// Hides a pointer's value from the optimiser, so the fields read through it
// afterwards are loaded where they are used instead of being held in
// registers the velocities need (such a load costs no more than the sign
// extension a product needs anyway).
template <typename T>
B2_FORCE_INLINE T* b2ContactSolverReload(T* p)
{
    asm("" : "+r"(p));
    return p;
}

// Adds to a body's velocity one component at a time: the optimiser would
// otherwise pack neighbouring components into a vector register and back,
// which costs more than the integer additions.
B2_FORCE_INLINE void b2ContactSolverAddVelocity(b2Velocity* body, const b2Vec2& dv, b2Fixed dw)
{
    body->v.x += dv.x;
    body = b2ContactSolverReload(body);
    body->v.y += dv.y;
    body = b2ContactSolverReload(body);
    body->w += dw;
}

// A side whose inverse mass and inverse inertia are both 0 (a static or
// kinematic body) takes 0 from every product of an impulse, so its velocity
// never changes inside the contact solver: its updates are skipped. A zero
// impulse changes no velocity at all, so a point velocity formed before it
// still holds after it. Sums wrap, so regrouping them gives the same bits.
// The velocities are read and written in place in each step below (a
// contact never joins a body to itself, so the two never overlap); held in
// registers across the whole constraint they would be spilled anyway.
// True when an impulse changed (the velocities then may have too).
template <bool kMovesA, bool kMovesB, int32_t kPointCount, bool kStillA>
B2_FORCE_INLINE bool solveVelocityConstraintOf(b2ContactVelocityConstraint* vc, b2Velocity* bodyA,
                                                                     b2Velocity* bodyB)
{
    constexpr bool kMoves = kMovesA || kMovesB;
    bool changed = false;

    // Each step loads what it needs afresh.
    const auto reload = [&]() __attribute__((always_inline)) {
        vc = b2ContactSolverReload(vc);
        bodyA = b2ContactSolverReload(bodyA);
        bodyB = b2ContactSolverReload(bodyB);
    };
    const auto pointVelocity = [&](const b2VelocityConstraintPoint* vcp) __attribute__((always_inline)) {
        // A side at rest adds exactly 0.
        if (kStillA)
            return bodyB->v + b2Cross(bodyB->w, vcp->rB);
        return relativeVelocity(bodyA->v, bodyA->w, vcp->rA, bodyB->v, bodyB->w, vcp->rB);
    };
    const auto apply = [&](const b2VelocityConstraintPoint* vcp, const b2Vec2& P) __attribute__((always_inline)) {
        if (kMovesA)
        {
            b2ContactSolverAddVelocity(bodyA, -(vc->invMassA * P), -(vc->invIA * b2Cross(vcp->rA, P)));
        }
        if (kMovesB)
        {
            b2ContactSolverAddVelocity(bodyB, vc->invMassB * P, vc->invIB * b2Cross(vcp->rB, P));
        }
    };

    // Friction first: the normal impulse of this iteration is not known
    // yet, so it is bounded by the last one. Sets held when dv is the
    // point velocity; true when a body moved (dv no longer holds).
    const auto solveFriction = [&](int32_t j, b2Vec2& dv, bool& held) __attribute__((always_inline)) {
        reload();
        b2VelocityConstraintPoint* vcp = vc->points + j;
        const b2Vec2 tangent(vc->normal.y, -vc->normal.x);
        const b2Fixed maxFriction = vc->friction * vcp->normalImpulse;
        const b2Fixed oldImpulse = vcp->tangentImpulse;
        b2Fixed newImpulse = b2_fixedZero;
        // A zero bound clamps any impulse to 0.
        if (maxFriction.raw() != 0)
        {
            dv = pointVelocity(vcp);
            held = true;
            const b2Fixed vt = b2Dot(dv, tangent);
            const b2Fixed lambda = vcp->tangentMass * (vc->tangentSpeed - vt);
            newImpulse = b2Clamp(oldImpulse + lambda, -maxFriction, maxFriction);
        }
        vcp->tangentImpulse = newImpulse;
        const b2Fixed lambda = newImpulse - oldImpulse;
        if (lambda.raw() == 0)
            return false;
        changed = true;
        apply(vcp, lambda * tangent);
        return kMoves;
    };

    // One point's normal impulse on its own.
    const auto solveNormal = [&](int32_t j, const b2Vec2& dv, bool held) __attribute__((always_inline)) {
        reload();
        b2VelocityConstraintPoint* vcp = vc->points + j;
        const b2Vec2 normal = vc->normal;
        const b2Fixed vn = b2Dot(held ? dv : pointVelocity(vcp), normal);
        b2Fixed lambda = (-vcp->normalMass) * (vn - vcp->velocityBias);

        const b2Fixed newImpulse = b2Max(vcp->normalImpulse + lambda, b2_fixedZero);
        lambda = newImpulse - vcp->normalImpulse;
        vcp->normalImpulse = newImpulse;

        if (lambda.raw() != 0)
        {
            changed = true;
            apply(vcp, lambda * normal);
        }
    };

    // Both points at once: a linear complementarity problem of size two,
    // solved by trying its four cases in turn.
    const auto solveBlock = [&](const b2Vec2& dv1, bool held1, const b2Vec2& dv2, bool held2) __attribute__((always_inline)) {
        reload();
        const b2Vec2 normal = vc->normal;
        b2VelocityConstraintPoint* cp1 = vc->points + 0;
        b2VelocityConstraintPoint* cp2 = vc->points + 1;

        const b2Vec2 a(cp1->normalImpulse, cp2->normalImpulse);

        const b2Fixed vn1 = b2Dot(held1 ? dv1 : pointVelocity(cp1), normal);
        const b2Fixed vn2 = b2Dot(held2 ? dv2 : pointVelocity(cp2), normal);

        const b2Vec2 b = b2Vec2(vn1 - cp1->velocityBias, vn2 - cp2->velocityBias) - b2Mul(vc->K, a);

        // Case 1: both points stay in contact.
        b2Vec2 x = -b2Mul(vc->normalMass, b);
        bool solved = x.x >= b2_fixedZero && x.y >= b2_fixedZero;

        // Case 2: only the first point pushes.
        if (!solved)
        {
            x.x = (-cp1->normalMass) * b.x;
            x.y = b2_fixedZero;
            solved = x.x >= b2_fixedZero && vc->K.ex.y * x.x + b.y >= b2_fixedZero;
        }

        // Case 3: only the second point pushes.
        if (!solved)
        {
            x.x = b2_fixedZero;
            x.y = (-cp2->normalMass) * b.y;
            solved = x.y >= b2_fixedZero && vc->K.ey.x * x.y + b.x >= b2_fixedZero;
        }

        // Case 4: both points separate.
        if (!solved)
        {
            x.SetZero();
            solved = b.x >= b2_fixedZero && b.y >= b2_fixedZero;
        }

        if (!solved)
            return;
        const b2Vec2 d = x - a;
        cp1->normalImpulse = x.x;
        cp2->normalImpulse = x.y;
        if (d.x.raw() == 0 && d.y.raw() == 0)
            return;
        changed = true;
        const b2Vec2 P1 = d.x * normal;
        const b2Vec2 P2 = d.y * normal;
        if (kMovesA)
        {
            b2ContactSolverAddVelocity(bodyA, -(vc->invMassA * (P1 + P2)),
                        -(vc->invIA * (b2Cross(cp1->rA, P1) + b2Cross(cp2->rA, P2))));
        }
        if (kMovesB)
        {
            b2ContactSolverAddVelocity(bodyB, vc->invMassB * (P1 + P2),
                        vc->invIB * (b2Cross(cp1->rB, P1) + b2Cross(cp2->rB, P2)));
        }
    };

    if constexpr (kPointCount == 2)
    {
        b2Vec2 dv1, dv2;
        bool held1 = false;
        bool held2 = false;
        if (solveFriction(0, dv1, held1))
            held1 = false;
        if (solveFriction(1, dv2, held2))
        {
            held1 = false;
            held2 = false;
        }
        solveBlock(dv1, held1, dv2, held2);
    }
    else if constexpr (kPointCount == 1)
    {
        b2Vec2 dv;
        bool held = false;
        if (solveFriction(0, dv, held))
            held = false;
        solveNormal(0, dv, held);
    }
    else
    {
        const int32_t pointCount = vc->pointCount;
        b2Vec2 dv[b2_maxManifoldPoints];
        bool held[b2_maxManifoldPoints] = {false, false};
        for (int32_t j = 0; j < pointCount; ++j)
        {
            if (solveFriction(j, dv[j], held[j]))
            {
                held[0] = false;
                held[1] = false;
            }
        }
        if (pointCount != 2)
        {
            for (int32_t j = 0; j < pointCount; ++j)
                solveNormal(j, dv[j], held[j]);
        }
        else
        {
            solveBlock(dv[0], held[0], dv[1], held[1]);
        }
    }
    return changed;
}

// A side that does not move and has no velocity (a static body; not a
// moving kinematic one) drops out of every point velocity.
template <bool kMovesA, bool kMovesB, int32_t kPointCount>
B2_FORCE_INLINE bool solveVelocityConstraint(b2ContactVelocityConstraint* vc, b2Velocity* velocities)
{
    vc = b2ContactSolverReload(vc);
    b2Velocity* bodyA = velocities + vc->indexA;
    b2Velocity* bodyB = velocities + vc->indexB;
    if (!kMovesA && (bodyA->v.x.raw() | bodyA->v.y.raw() | bodyA->w.raw()) == 0)
        return solveVelocityConstraintOf<kMovesA, kMovesB, kPointCount, !kMovesA>(vc, bodyA, bodyB);
    return solveVelocityConstraintOf<kMovesA, kMovesB, kPointCount, false>(vc, bodyA, bodyB);
}

bool b2ContactSolverMoves(b2Fixed invMass, b2Fixed invI)
{
    return invMass.raw() != 0 || invI.raw() != 0;
}

}  // namespace

void b2ContactSolver::WarmStart()
{
    for (int32_t i = 0; i < m_count; ++i)
    {
        // Read in place, as in the velocity pass; a side without mass takes
        // 0 from every product, so it is left alone.
        const b2ContactVelocityConstraint* vc = b2ContactSolverReload(m_velocityConstraints + i);
        const bool movesA = b2ContactSolverMoves(vc->invMassA, vc->invIA);
        const bool movesB = b2ContactSolverMoves(vc->invMassB, vc->invIB);
        b2Velocity* bodyA = m_velocities + vc->indexA;
        b2Velocity* bodyB = m_velocities + vc->indexB;

        const int32_t pointCount = vc->pointCount;
        for (int32_t j = 0; j < pointCount; ++j)
        {
            const b2VelocityConstraintPoint* vcp = vc->points + j;
            // Nothing kept, nothing to apply.
            if (vcp->normalImpulse.raw() == 0 && vcp->tangentImpulse.raw() == 0)
                continue;
            const b2Vec2 normal = vc->normal;
            const b2Vec2 tangent(normal.y, -normal.x);
            const b2Vec2 P(vcp->normalImpulse * normal.x + vcp->tangentImpulse * tangent.x,
                           vcp->normalImpulse * normal.y + vcp->tangentImpulse * tangent.y);
            if (movesA)
                b2ContactSolverAddVelocity(bodyA, -(vc->invMassA * P), -(vc->invIA * b2Cross(vcp->rA, P)));
            if (movesB)
                b2ContactSolverAddVelocity(bodyB, vc->invMassB * P, vc->invIB * b2Cross(vcp->rB, P));
            vc = b2ContactSolverReload(vc);
            bodyA = b2ContactSolverReload(bodyA);
            bodyB = b2ContactSolverReload(bodyB);
        }
    }
}

namespace
{

// One constraint by the scalar routine; true when an impulse changed.
B2_FORCE_INLINE bool solveOneVelocityConstraint(b2ContactVelocityConstraint* vc,
                                                                      b2Velocity* velocities)
{
    const bool movesA = b2ContactSolverMoves(vc->invMassA, vc->invIA);
    const bool movesB = b2ContactSolverMoves(vc->invMassB, vc->invIB);
    // The common kinds get their own copies of the loop.
    const int32_t pointCount = vc->pointCount;
    if (movesA && movesB)
    {
        if (pointCount == 2)
            return solveVelocityConstraint<true, true, 2>(vc, velocities);
        else if (pointCount == 1)
            return solveVelocityConstraint<true, true, 1>(vc, velocities);
        else
            return solveVelocityConstraint<true, true, 0>(vc, velocities);
    }
    else if (movesB)
    {
        if (pointCount == 2)
            return solveVelocityConstraint<false, true, 2>(vc, velocities);
        else if (pointCount == 1)
            return solveVelocityConstraint<false, true, 1>(vc, velocities);
        else
            return solveVelocityConstraint<false, true, 0>(vc, velocities);
    }
    else if (movesA)
    {
        return solveVelocityConstraint<true, false, 0>(vc, velocities);
    }
    else
    {
        return solveVelocityConstraint<false, false, 0>(vc, velocities);
    }
}

// Below this many constraints the schedule costs more than it saves.
constexpr int32_t kVectorMinConstraints = 32;
// Up to this many constraints a pass says whether it changed anything, so
// that the passes can stop once one changes nothing; larger islands (stacks,
// piles) seldom settle and would only pay for the bookkeeping.
constexpr int32_t kReportMaxConstraints = 8;

#if defined(__x86_64__)

// One pass through the vector solver's schedule; false when there is no
// schedule with groups. Kept out of line so the plain loop stays as tight as
// it was.
__attribute__((noinline)) bool solveVelocityConstraintsOnVectorUnits(b2ContactSolver* solver)
{
    if (!b2VectorUnitsEnabled())
    {
        // The scalar loop moves the impulses on without the schedule.
        solver->SyncImpulses();
        solver->m_vectorImpulsesBehind = solver->m_vectorSolver != nullptr;
        return false;
    }
    if (solver->m_vectorSolver == nullptr)
    {
        solver->m_vectorSolver =
            b2ContactVectorSolver::Create(solver->m_velocityConstraints, solver->m_count, solver->m_allocator);
    }
    else if (solver->m_vectorImpulsesBehind)
    {
        solver->m_vectorSolver->LoadImpulses();
    }
    b2ContactVectorSolver* vector = solver->m_vectorSolver;
    // A schedule without groups (a stack, a chain) runs the plain loop.
    if (vector == nullptr || vector->GetGroupCount() == 0)
        return false;

    solver->m_vectorImpulsesBehind = false;
    b2ContactVelocityConstraint* constraints = solver->m_velocityConstraints;
    b2Velocity* velocities = solver->m_velocities;
    const int32_t* steps = vector->GetSteps();
    const int32_t stepCount = vector->GetStepCount();
    for (int32_t s = 0; s < stepCount; ++s)
    {
        const int32_t step = steps[s];
        if (step >= 0)
            solveOneVelocityConstraint(constraints + step, velocities);
        else
            vector->SolveGroup(-1 - step, velocities);
    }
    solver->m_vectorImpulsesAhead = true;
    return true;
}

#endif

// One pass of the plain loop; with kReport, true when an impulse changed
// (a larger island, which rarely settles, does without the bookkeeping).
template <bool kReport>
B2_FORCE_INLINE bool solvePlainPass(b2ContactVelocityConstraint* constraints, int32_t count,
                                                          b2Velocity* velocities)
{
    bool changed = false;
    for (int32_t i = 0; i < count; ++i)
    {
        if constexpr (kReport)
            changed |= solveOneVelocityConstraint(constraints + i, velocities);
        else
            solveOneVelocityConstraint(constraints + i, velocities);
    }
    return changed;
}

}  // namespace

bool b2ContactSolver::SolveVelocityConstraints()
{
    // Islands of lone bodies have no contacts; leave before any set-up.
    if (m_count <= 0)
        return false;
    if (m_count <= kReportMaxConstraints)
        return solvePlainPass<true>(m_velocityConstraints, m_count, m_velocities);
    if (m_count < kVectorMinConstraints)
    {
        solvePlainPass<false>(m_velocityConstraints, m_count, m_velocities);
        return true;
    }
#if defined(__x86_64__)
    if (solveVelocityConstraintsOnVectorUnits(this))
        return true;
#endif
    solvePlainPass<false>(m_velocityConstraints, m_count, m_velocities);
    return true;
}

int32_t b2ContactSolver::SolveVelocityPasses(int32_t passes)
{
    if (m_count <= 0 || passes <= 0)
        return 0;
    if (m_count <= kReportMaxConstraints)
    {
        for (int32_t pass = 0; pass < passes; ++pass)
        {
            if (!solvePlainPass<true>(m_velocityConstraints, m_count, m_velocities))
                return pass + 1;
        }
        return passes;
    }
    for (int32_t pass = 0; pass < passes; ++pass)
    {
#if defined(__x86_64__)
        if (m_count >= kVectorMinConstraints && solveVelocityConstraintsOnVectorUnits(this))
            continue;
#endif
        solvePlainPass<false>(m_velocityConstraints, m_count, m_velocities);
    }
    return passes;
}

void b2ContactSolver::SyncImpulses()
{
    if (!m_vectorImpulsesAhead)
        return;
    m_vectorSolver->StoreImpulses();
    m_vectorImpulsesAhead = false;
}

void b2ContactSolver::StoreImpulses()
{
    SyncImpulses();
    for (int32_t i = 0; i < m_count; ++i)
    {
        const b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
        b2Manifold* manifold = m_contacts[vc->contactIndex]->GetManifold();

        for (int32_t j = 0; j < vc->pointCount; ++j)
        {
            manifold->points[j].normalImpulse = vc->points[j].normalImpulse;
            manifold->points[j].tangentImpulse = vc->points[j].tangentImpulse;
        }
    }
}

namespace
{

// The reference face of a position constraint in world space; it follows
// the transform of the face's body alone.
struct PositionFace
{
    b2Vec2 normal;
    b2Vec2 planePoint;
};

PositionFace positionFace(const b2ContactPositionConstraint* pc, const b2Transform& xf)
{
    return PositionFace{b2Mul(xf.q, pc->localNormal), b2Mul(xf, pc->localPoint)};
}

// Sums wrap, so taking the two radii off one after the other is the same
// as taking off their sum.
b2Fixed faceSeparation(const PositionFace& face, const b2Vec2& clipPoint, const b2ContactPositionConstraint* pc)
{
    return b2Dot(clipPoint - face.planePoint, face.normal) - pc->radiusA - pc->radiusB;
}

void circlesManifold(b2PositionSolverManifold* psm, const b2ContactPositionConstraint* pc, const b2Transform& xfA,
                     const b2Transform& xfB)
{
    const b2Vec2 pointA = b2MulShapePoint(xfA, pc->localPoint);
    const b2Vec2 pointB = b2MulShapePoint(xfB, pc->localPoints[0]);
    psm->normal = pointB - pointA;
    psm->normal.Normalize();
    psm->point = b2Vec2(b2Fixed::fromRaw((pointA.x + pointB.x).raw() >> 1),
                        b2Fixed::fromRaw((pointA.y + pointB.y).raw() >> 1));
    psm->separation = b2Dot(pointB - pointA, psm->normal) - pc->radiusA - pc->radiusB;
}

}  // namespace

void b2PositionSolverManifold::Initialize(const b2ContactPositionConstraint* pc, const b2Transform& xfA,
                                          const b2Transform& xfB, int32_t index)
{
    switch (pc->type)
    {
    case b2Manifold::e_circles:
        circlesManifold(this, pc, xfA, xfB);
        break;

    case b2Manifold::e_faceA:
    {
        const PositionFace face = positionFace(pc, xfA);
        point = b2Mul(xfB, pc->localPoints[index]);
        separation = faceSeparation(face, point, pc);
        normal = face.normal;
        break;
    }

    case b2Manifold::e_faceB:
    {
        const PositionFace face = positionFace(pc, xfB);
        point = b2Mul(xfA, pc->localPoints[index]);
        separation = faceSeparation(face, point, pc);
        // The solver wants the normal from A to B.
        normal = -face.normal;
        break;
    }

    default:
        normal.SetZero();
        point.SetZero();
        separation = b2_fixedZero;
        break;
    }
}

namespace
{

// Transform of one side of a constraint, formed again only after the body
// moved. The rotation is a function of the angle alone, so the body's
// remembered one serves every constraint on it while its angle stays.
struct PositionSide
{
    b2Transform xf;
    bool placed = false;

    void place(b2Body* body, const b2Vec2& c, b2Fixed a, const b2Vec2& localCenter)
    {
        xf.q = body->RotationAt(a);
        xf.p = bodyOrigin(c, xf.q, localCenter);
        placed = true;
    }
};

// One pass of position correction over all constraints. With toi set only
// the two sub-step bodies get their masses; everything else stays put.
// Returns the smallest separation met.
b2Fixed solvePositions(const b2ContactPositionConstraint* constraints, int32_t count, b2Position* positions,
                       int64_t baumgarte, bool toi, int32_t toiIndexA, int32_t toiIndexB)
{
    b2Fixed minSeparation = b2_fixedZero;

    for (int32_t i = 0; i < count; ++i)
    {
        const b2ContactPositionConstraint* pc = constraints + i;

        const int32_t indexA = pc->indexA;
        const int32_t indexB = pc->indexB;
        const b2Vec2 localCenterA = pc->localCenterA;
        const b2Vec2 localCenterB = pc->localCenterB;
        const int32_t pointCount = pc->pointCount;
        const b2Manifold::Type type = pc->type;

        b2Fixed mA = pc->invMassA;
        b2Fixed iA = pc->invIA;
        b2Fixed mB = pc->invMassB;
        b2Fixed iB = pc->invIB;
        if (toi)
        {
            if (indexA != toiIndexA && indexA != toiIndexB)
            {
                mA = b2_fixedZero;
                iA = b2_fixedZero;
            }
            if (indexB != toiIndexA && indexB != toiIndexB)
            {
                mB = b2_fixedZero;
                iB = b2_fixedZero;
            }
        }

        b2Vec2 cA = positions[indexA].c;
        b2Fixed aA = positions[indexA].a;
        b2Vec2 cB = positions[indexB].c;
        b2Fixed aB = positions[indexB].a;

        // A side without mass never moves here. The face of a face
        // constraint follows its own body only, so it is formed again only
        // after that body moved.
        const bool movesA = mA.raw() != 0 || iA.raw() != 0;
        const bool movesB = mB.raw() != 0 || iB.raw() != 0;
        PositionSide sideA;
        PositionSide sideB;
        PositionFace face{};

        for (int32_t j = 0; j < pointCount; ++j)
        {
            const bool freshA = !sideA.placed;
            const bool freshB = !sideB.placed;
            if (freshA)
                sideA.place(pc->bodyA, cA, aA, localCenterA);
            if (freshB)
                sideB.place(pc->bodyB, cB, aB, localCenterB);

            b2PositionSolverManifold psm;
            if (type == b2Manifold::e_faceA)
            {
                if (freshA)
                    face = positionFace(pc, sideA.xf);
                psm.point = b2Mul(sideB.xf, pc->localPoints[j]);
                psm.separation = faceSeparation(face, psm.point, pc);
                psm.normal = face.normal;
            }
            else if (type == b2Manifold::e_faceB)
            {
                if (freshB)
                    face = positionFace(pc, sideB.xf);
                psm.point = b2Mul(sideA.xf, pc->localPoints[j]);
                psm.separation = faceSeparation(face, psm.point, pc);
                psm.normal = -face.normal;
            }
            else
            {
                psm.Initialize(pc, sideA.xf, sideB.xf, j);
            }
            const b2Vec2 normal = psm.normal;
            const b2Vec2 point = psm.point;
            const b2Fixed separation = psm.separation;

            minSeparation = b2Min(minSeparation, separation);

            // Push out only past the slop, and by a bounded amount.
            const b2Fixed C = positionCorrection(separation, baumgarte);
            // No correction: the impulse is 0 and moves nothing.
            if (C.raw() == 0)
                continue;

            const b2Vec2 rA = point - cA;
            const b2Vec2 rB = point - cB;

            // A zero inverse inertia makes its whole term 0 (products of raw
            // 0 are 0, and sums wrap), so its arm is not needed.
            b2Fixed K = mA + mB;
            if (iA.raw() != 0)
            {
                const b2Fixed rnA = b2Cross(rA, normal);
                K += (iA * rnA) * rnA;
            }
            if (iB.raw() != 0)
            {
                const b2Fixed rnB = b2Cross(rB, normal);
                K += (iB * rnB) * rnB;
            }

            const b2Fixed impulse = K > b2_fixedZero ? (-C) / K : b2_fixedZero;
            if (impulse.raw() == 0)
                continue;

            const b2Vec2 P = impulse * normal;
            if (movesA)
            {
                cA -= mA * P;
                aA -= iA * b2Cross(rA, P);
                sideA.placed = false;
            }
            if (movesB)
            {
                cB += mB * P;
                aB += iB * b2Cross(rB, P);
                sideB.placed = false;
            }
        }

        positions[indexA].c = cA;
        positions[indexA].a = aA;
        positions[indexB].c = cB;
        positions[indexB].a = aB;
    }

    return minSeparation;
}

}  // namespace

bool b2ContactSolver::SolvePositionConstraints()
{
    const b2Fixed minSeparation =
        solvePositions(m_positionConstraints, m_count, m_positions, b2_baumgarte.raw(), false, -1, -1);
    // Not pushing the last slop out keeps resting contacts from jittering.
    return minSeparation >= kMinSeparation;
}

bool b2ContactSolver::SolveTOIPositionConstraints(int32_t toiIndexA, int32_t toiIndexB)
{
    const b2Fixed minSeparation = solvePositions(m_positionConstraints, m_count, m_positions,
                                                 b2_toiBaugarte.raw(), true, toiIndexA, toiIndexB);
    return minSeparation >= kMinToiSeparation;
}
