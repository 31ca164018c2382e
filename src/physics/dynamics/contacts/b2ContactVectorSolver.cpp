/*
 * Solves contact velocity constraints four at a time with AVX2, in fixed-point arithmetic. Create
 * sorts the constraints by dependency level and point count, copies those that form groups into
 * lanes, and writes a step list that mixes group numbers with constraint indices left to the
 * scalar routine. SolveGroup gathers the velocities of both sides, applies friction and then
 * normal impulses, and writes the velocities back. Impulses accumulate inside the groups between
 * solves, so LoadImpulses must follow a change to the constraints' copies and StoreImpulses must
 * precede a read of them. Masses, arms and normals are copied once, in Create; later changes to
 * them are not seen.
 */
#include "physics/dynamics/contacts/b2ContactVectorSolver.h"

#include "physics/common/b2StackAllocator.h"
#include "physics/common/b2VectorUnits.h"
#include "physics/dynamics/b2TimeStep.h"
#include "physics/dynamics/contacts/b2ContactSolver.h"
#include "physics/common/b2FixedLanes.h"

#include <cstddef>
#include <cstdint>
#include <new>

// Four constraints of one level, lane by lane. Values sit one per 64-bit
// integer, as the vector units hold them, so they load straight into the
// arithmetic. Constants are kept as the scalar routine forms them (the
// negated normal masses and the tangent's negated x are the same wrapped
// negations it takes).
struct b2ContactVectorGroup
{
    // Per-point data of the four lanes. The two impulses are running totals that the solve
    // updates; the other fields stay as fillVectorLane wrote them.
    struct Point
    {
        int64_t rAx[4], rAy[4], rBx[4], rBy[4];
        int64_t tangentMass[4];
        int64_t negNormalMass[4];
        int64_t velocityBias[4];
        int64_t normalImpulse[4];
        int64_t tangentImpulse[4];
    };

    // Inverse masses and inverse inertias, copied per lane, so a body in several groups has its
    // values repeated in each of them.
    int64_t mA[4], iA[4], mB[4], iB[4];
    int64_t normalX[4], normalY[4], negNormalX[4];
    int64_t friction[4], tangentSpeed[4];
    int64_t kExX[4], kExY[4], kEyX[4], kEyY[4];
    int64_t massExX[4], massExY[4], massEyX[4], massEyY[4];
    Point points[2];
    int32_t pointCount;
    // Lanes past this repeat lane 0.
    int32_t laneCount;
    // Index of the lane's constraint in the solver's constraint array, the way back for
    // LoadImpulses and StoreImpulses.
    int32_t constraint[4];
    // Body indices for writing velocities back; the gather uses the word offsets below instead.
    int32_t indexA[4], indexB[4];
    // Island index × 3: the 32-bit word of the velocity array to gather.
    int32_t wordA[4], wordB[4];
};

#if defined(__x86_64__)

namespace
{

// A remainder of this many constraints of one kind in a level still forms a
// group; its empty lanes repeat one of them. Repeated lanes compute the same
// values from the same inputs and store them twice, which changes nothing.
constexpr int32_t kVectorPadMin = 2;

// A side with neither inverse mass nor inverse inertia gets zero velocity change, so it creates no
// dependency between constraints. Either value alone is enough to make the body count as moving.
bool b2VectorSolverMoves(b2Fixed invMass, b2Fixed invI)
{
    return invMass.raw() != 0 || invI.raw() != 0;
}

// Position of a constraint's kind within its level: two-point first, then one-point, then any
// other count. Slot 2 is kept out of the groups, so the vector code sees one or two points and
// nothing else.
int32_t b2VectorKindSlot(int32_t pointCount)
{
    if (pointCount == 2)
        return 0;
    if (pointCount == 1)
        return 1;
    return 2;
}

// Copies one constraint into one lane as sign-extended raw values. Calling it again with the same
// constraint for another lane is how padding is made.
void fillVectorLane(b2ContactVectorGroup* g, int32_t lane, const b2ContactVelocityConstraint* vc, int32_t index)
{
    g->constraint[lane] = index;
    g->indexA[lane] = vc->indexA;
    g->indexB[lane] = vc->indexB;
    // A velocity is three consecutive 32-bit words (v.x, v.y, w), so body 5 starts at word 15.
    g->wordA[lane] = vc->indexA * 3;
    g->wordB[lane] = vc->indexB * 3;
    g->mA[lane] = vc->invMassA.raw();
    g->iA[lane] = vc->invIA.raw();
    g->mB[lane] = vc->invMassB.raw();
    g->iB[lane] = vc->invIB.raw();
    g->normalX[lane] = vc->normal.x.raw();
    g->normalY[lane] = vc->normal.y.raw();
    g->negNormalX[lane] = (-vc->normal.x).raw();
    g->friction[lane] = vc->friction.raw();
    g->tangentSpeed[lane] = vc->tangentSpeed.raw();
    g->kExX[lane] = vc->K.ex.x.raw();
    g->kExY[lane] = vc->K.ex.y.raw();
    g->kEyX[lane] = vc->K.ey.x.raw();
    g->kEyY[lane] = vc->K.ey.y.raw();
    g->massExX[lane] = vc->normalMass.ex.x.raw();
    g->massExY[lane] = vc->normalMass.ex.y.raw();
    g->massEyX[lane] = vc->normalMass.ey.x.raw();
    g->massEyY[lane] = vc->normalMass.ey.y.raw();
    // Both point slots are copied even for a one-point constraint. The second is then ignored,
    // because the solve and the impulse copies go by the group's pointCount.
    for (int32_t j = 0; j < 2; ++j)
    {
        const b2VelocityConstraintPoint* vcp = vc->points + j;
        b2ContactVectorGroup::Point* p = g->points + j;
        p->rAx[lane] = vcp->rA.x.raw();
        p->rAy[lane] = vcp->rA.y.raw();
        p->rBx[lane] = vcp->rB.x.raw();
        p->rBy[lane] = vcp->rB.y.raw();
        p->tangentMass[lane] = vcp->tangentMass.raw();
        p->negNormalMass[lane] = (-vcp->normalMass).raw();
        p->velocityBias[lane] = vcp->velocityBias.raw();
        p->normalImpulse[lane] = vcp->normalImpulse.raw();
        p->tangentImpulse[lane] = vcp->tangentImpulse.raw();
    }
}

namespace L = b2FixedLanes;

// Velocities of one side of the four lanes.
struct VectorBodies
{
    __m256i vx, vy, w;
};

// Loads the velocities of four bodies, given their word offsets. For word 15 the three gathers
// read words 15, 16 and 17; the scale of 4 turns words into bytes.
__attribute__((target("avx2"), always_inline)) inline VectorBodies gatherVectorBodies(const b2Velocity* velocities,
                                                                                    const int32_t* words)
{
    const int* base = reinterpret_cast<const int*>(velocities);
    const __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
    VectorBodies b;
    // Sign extension to 64 bits gives each value the one-per-lane layout that the group's fields
    // and the lane arithmetic use.
    b.vx = _mm256_cvtepi32_epi64(_mm_i32gather_epi32(base, index, 4));
    b.vy = _mm256_cvtepi32_epi64(_mm_i32gather_epi32(base + 1, index, 4));
    b.w = _mm256_cvtepi32_epi64(_mm_i32gather_epi32(base + 2, index, 4));
    return b;
}

// (v.x, v.y) of each lane as one 64-bit store, w as one 32-bit store.
__attribute__((target("avx2"), always_inline)) inline void scatterVectorBodies(b2Velocity* velocities,
                                                                             const int32_t* indices,
                                                                             const VectorBodies& b)
{
    // Per 128-bit half: lanes 0 and 2 from the low unpack, 1 and 3 from the high.
    const __m256i even = _mm256_unpacklo_epi32(b.vx, b.vy);
    // Each half now holds an (x, y) pair in its low 64 bits: the low unpack has x0, y0 and x2, y2,
    // the high one x1, y1 and x3, y3. The sign words end up in the upper 64 bits and are not
    // stored.
    const __m256i odd = _mm256_unpackhi_epi32(b.vx, b.vy);
    // Picks the low 32-bit word of each 64-bit lane, which brings the four w values together in
    // the lower half.
    const __m128i w = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(b.w, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&velocities[indices[0]].v), _mm256_castsi256_si128(even));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&velocities[indices[1]].v), _mm256_castsi256_si128(odd));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&velocities[indices[2]].v), _mm256_extracti128_si256(even, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&velocities[indices[3]].v), _mm256_extracti128_si256(odd, 1));
    // The lanes are stored one after another because AVX2 has no scatter. When lanes name the same
    // body, the last store stays, so they must carry equal values; padding lanes and bodies that
    // do not move meet this.
    velocities[indices[0]].w = b2Fixed::fromRaw(_mm_extract_epi32(w, 0));
    velocities[indices[1]].w = b2Fixed::fromRaw(_mm_extract_epi32(w, 1));
    velocities[indices[2]].w = b2Fixed::fromRaw(_mm_extract_epi32(w, 2));
    velocities[indices[3]].w = b2Fixed::fromRaw(_mm_extract_epi32(w, 3));
}

// v −= m × P, w −= i × (rA × P) on A; += on B. A side with m = i = 0 takes
// exact zeros. The masses are read where they are used, which keeps the
// registers for the velocities.
__attribute__((target("avx2"), always_inline)) inline void applyVectorImpulse(const b2ContactVectorGroup* g,
                                                                            VectorBodies& a, VectorBodies& b,
                                                                            __m256i px, __m256i py, __m256i crossA,
                                                                            __m256i crossB)
{
    // A and B are changed in registers alone; memory sees the result when solveVectorGroup
    // scatters. The caller passes P already multiplied out, and the cross products already summed
    // when two points act together.
    a.vx = L::sub(a.vx, L::mul(L::loadWide(g->mA), px));
    a.vy = L::sub(a.vy, L::mul(L::loadWide(g->mA), py));
    a.w = L::sub(a.w, L::mul(L::loadWide(g->iA), crossA));
    b.vx = L::add(b.vx, L::mul(L::loadWide(g->mB), px));
    b.vy = L::add(b.vy, L::mul(L::loadWide(g->mB), py));
    b.w = L::add(b.w, L::mul(L::loadWide(g->iB), crossB));
}

// r × P = r.x × P.y − r.y × P.x
__attribute__((target("avx2"), always_inline)) inline __m256i vectorArmCross(const int64_t* rx, const int64_t* ry,
                                                                           __m256i px, __m256i py)
{
    return L::sub(L::mul(L::loadWide(rx), py), L::mul(L::loadWide(ry), px));
}

// Velocity of the point on B relative to A along (dx, dy):
// dv = vB + wB × rB − vA − wA × rA with s × r = ((−s) × r.y, s × r.x).
__attribute__((target("avx2"), always_inline)) inline __m256i vectorPointSpeed(const b2ContactVectorGroup::Point& p,
                                                                             const VectorBodies& a,
                                                                             const VectorBodies& b, __m256i dx,
                                                                             __m256i dy)
{
    // The operations follow the formula above from left to right, with w negated before its
    // multiply. Fixed-point products are inexact, so regrouping the terms could change the low
    // bits and break the match with the scalar loop.
    const __m256i dvx = L::sub(L::sub(L::add(b.vx, L::mul(L::neg(b.w), L::loadWide(p.rBy))), a.vx),
                               L::mul(L::neg(a.w), L::loadWide(p.rAy)));
    const __m256i dvy =
        L::sub(L::sub(L::add(b.vy, L::mul(b.w, L::loadWide(p.rBx))), a.vy), L::mul(a.w, L::loadWide(p.rAx)));
    return L::add(L::mul(dvx, dx), L::mul(dvy, dy));
}

// Friction at one point, bounded by its last normal impulse.
__attribute__((target("avx2"), always_inline)) inline void solveVectorFriction(b2ContactVectorGroup* g,
                                                                             b2ContactVectorGroup::Point& p,
                                                                             VectorBodies& a, VectorBodies& b)
{
    // tangent = (n.y, −n.x)
    const __m256i tx = L::loadWide(g->normalY);
    const __m256i ty = L::loadWide(g->negNormalX);
    const __m256i vt = vectorPointSpeed(p, a, b, tx, ty);

    // The limit uses the normal impulse from the previous pass, or the loaded one on the first
    // pass, since friction runs before the normal part.
    const __m256i maxFriction = L::mul(L::loadWide(g->friction), L::loadWide(p.normalImpulse));
    const __m256i lambda0 = L::mul(L::loadWide(p.tangentMass), L::sub(L::loadWide(g->tangentSpeed), vt));
    const __m256i oldImpulse = L::loadWide(p.tangentImpulse);
    // The running total is clamped, not the step. With friction 0.5 and normal impulse 4 the limit
    // is 2; an old total of 1.5 and a step of 1 give 2.5, clamped to 2, so 0.5 is applied.
    const __m256i newImpulse = L::max(L::neg(maxFriction), L::min(L::add(oldImpulse, lambda0), maxFriction));
    // What is left of the step after clamping. The velocities must receive exactly this change, or
    // they would drift away from the stored total.
    const __m256i lambda = L::sub(newImpulse, oldImpulse);
    L::storeWide(p.tangentImpulse, newImpulse);

    const __m256i px = L::mul(lambda, tx);
    const __m256i py = L::mul(lambda, ty);
    applyVectorImpulse(g, a, b, px, py, vectorArmCross(p.rAx, p.rAy, px, py), vectorArmCross(p.rBx, p.rBy, px, py));
}

// One pass over a group. Velocities are gathered once and kept in registers until the end, which
// is valid because lanes of different constraints share no moving body. The point count is a
// template argument, so the choice between the two normal solvers costs nothing at run time.
template <int32_t kPointCount>
__attribute__((target("avx2"))) void solveVectorGroup(b2ContactVectorGroup* g, b2Velocity* velocities)
{
    VectorBodies a = gatherVectorBodies(velocities, g->wordA);
    VectorBodies b = gatherVectorBodies(velocities, g->wordB);

    // The first point's friction changes a and b before the second point reads them, so the points
    // are solved in sequence here, unlike the joint normal solve below.
    solveVectorFriction(g, g->points[0], a, b);
    if constexpr (kPointCount == 2)
        solveVectorFriction(g, g->points[1], a, b);

    const __m256i nx = L::loadWide(g->normalX);
    const __m256i ny = L::loadWide(g->normalY);

    if constexpr (kPointCount == 1)
    {
        b2ContactVectorGroup::Point& p = g->points[0];
        // Measured after friction has been applied, so the normal part corrects the velocities
        // that friction left.
        const __m256i vn = vectorPointSpeed(p, a, b, nx, ny);
        const __m256i oldImpulse = L::loadWide(p.normalImpulse);
        const __m256i lambda0 = L::mul(L::loadWide(p.negNormalMass), L::sub(vn, L::loadWide(p.velocityBias)));
        // Contacts push and do not pull, so the total is held at zero or above while a single step
        // may be negative. An old total of 3 and a step of -5 give 0, and -3 is applied.
        const __m256i newImpulse = L::max(L::add(oldImpulse, lambda0), _mm256_setzero_si256());
        const __m256i lambda = L::sub(newImpulse, oldImpulse);
        L::storeWide(p.normalImpulse, newImpulse);

        const __m256i px = L::mul(lambda, nx);
        const __m256i py = L::mul(lambda, ny);
        applyVectorImpulse(g, a, b, px, py, vectorArmCross(p.rAx, p.rAy, px, py),
                           vectorArmCross(p.rBx, p.rBy, px, py));
    }
    else
    {
        // Both points at once; the first of the four cases that holds wins,
        // and none leaves the impulses as they are.
        b2ContactVectorGroup::Point& p1 = g->points[0];
        b2ContactVectorGroup::Point& p2 = g->points[1];
        // Both speeds are taken from the same velocities, before either normal impulse changes
        // them, as the joint solve requires.
        const __m256i vn1 = vectorPointSpeed(p1, a, b, nx, ny);
        const __m256i vn2 = vectorPointSpeed(p2, a, b, nx, ny);
        // The old totals. They are taken out of b below, so the four cases solve for new totals
        // rather than for increments.
        const __m256i a1 = L::loadWide(p1.normalImpulse);
        const __m256i a2 = L::loadWide(p2.normalImpulse);

        // b = (vn − bias) − K × a
        const __m256i bx = L::sub(L::sub(vn1, L::loadWide(p1.velocityBias)),
                                  L::add(L::mul(L::loadWide(g->kExX), a1), L::mul(L::loadWide(g->kEyX), a2)));
        // The second row of the same expression: K.ex.y weights the first impulse and K.ey.y the
        // second.
        const __m256i by = L::sub(L::sub(vn2, L::loadWide(p2.velocityBias)),
                                  L::add(L::mul(L::loadWide(g->kExY), a1), L::mul(L::loadWide(g->kEyY), a2)));

        // Case 1: x = −(M × b)
        const __m256i x1 =
            L::neg(L::add(L::mul(L::loadWide(g->massExX), bx), L::mul(L::loadWide(g->massEyX), by)));
        const __m256i x2 =
            L::neg(L::add(L::mul(L::loadWide(g->massExY), bx), L::mul(L::loadWide(g->massEyY), by)));
        // With both impulses solved so that both relative speeds meet their bias, the answer is
        // valid if neither impulse is negative.
        const __m256i case1 = L::both(L::nonNegative(x1), L::nonNegative(x2));

        // Case 2: the first point alone.
        const __m256i only1 = L::mul(L::loadWide(p1.negNormalMass), bx);
        // The second impulse is held at zero, so the second point's remaining speed is K.ex.y × x1
        // + b.y, and it must not be negative. With K.ex.y = 1, b = (-3, 1) and a first normal mass
        // of 0.5, x1 is 1.5 and the speed is 2.5, so the case holds.
        const __m256i vn2b = L::add(L::mul(L::loadWide(g->kExY), only1), by);
        const __m256i case2 = L::both(L::nonNegative(only1), L::nonNegative(vn2b));

        // Case 3: the second point alone.
        const __m256i only2 = L::mul(L::loadWide(p2.negNormalMass), by);
        // The mirror of case 2: the first impulse is zero, and the first point must not be left
        // approaching.
        const __m256i vn1b = L::add(L::mul(L::loadWide(g->kEyX), only2), bx);
        const __m256i case3 = L::both(L::nonNegative(only2), L::nonNegative(vn1b));

        // Case 4: both separate.
        const __m256i case4 = L::both(L::nonNegative(bx), L::nonNegative(by));

        // Later selections override earlier ones, so the first case wins.
        const __m256i zero = _mm256_setzero_si256();
        // The third argument of select is taken where the mask holds, the second elsewhere. The
        // chain starts from the old totals, so a lane in which no case holds gets a change of zero
        // and keeps its velocities.
        __m256i n1 = L::select(case4, a1, zero);
        __m256i n2 = L::select(case4, a2, zero);
        n1 = L::select(case3, n1, zero);
        n2 = L::select(case3, n2, only2);
        // Where cases 2 and 3 both hold, this replaces the pair (0, only2) by (only1, 0). Each
        // case sets both impulses, so a lane cannot end up with a mix of two cases.
        n1 = L::select(case2, n1, only1);
        n2 = L::select(case2, n2, zero);
        n1 = L::select(case1, n1, x1);
        n2 = L::select(case1, n2, x2);
        L::storeWide(p1.normalImpulse, n1);
        L::storeWide(p2.normalImpulse, n2);

        // P1 = d1 × n, P2 = d2 × n; v −= m × (P1 + P2), w −= i × (r1 × P1 + r2 × P2).
        const __m256i d1 = L::sub(n1, a1);
        const __m256i d2 = L::sub(n2, a2);
        const __m256i p1x = L::mul(d1, nx);
        const __m256i p1y = L::mul(d1, ny);
        const __m256i p2x = L::mul(d2, nx);
        const __m256i p2y = L::mul(d2, ny);
        const __m256i crossA =
            L::add(vectorArmCross(p1.rAx, p1.rAy, p1x, p1y), vectorArmCross(p2.rAx, p2.rAy, p2x, p2y));
        const __m256i crossB =
            L::add(vectorArmCross(p1.rBx, p1.rBy, p1x, p1y), vectorArmCross(p2.rBx, p2.rBy, p2x, p2y));
        applyVectorImpulse(g, a, b, L::add(p1x, p2x), L::add(p1y, p2y), crossA, crossB);
    }

    // Both sides are written, including bodies that do not move; their values come back exactly as
    // they were gathered.
    scatterVectorBodies(velocities, g->indexA, a);
    scatterVectorBodies(velocities, g->indexB, b);
}

}  // namespace

#endif

// Builds the schedule in stages: a level per constraint, a counting sort by level and kind, a
// count of the groups to size their block, then the fill. A null result leaves no block allocated,
// so the caller can carry on with the scalar routine alone.
b2ContactVectorSolver* b2ContactVectorSolver::Create(b2ContactVelocityConstraint* constraints, int32_t count,
                                                     b2StackAllocator* allocator)
{
#if defined(__x86_64__)
    if (!b2VectorUnitsEnabled() || count <= 0)
        return nullptr;

    // Becomes the highest body index plus one, which is the size of the level table; indices
    // without contacts just leave unused entries.
    int32_t bodyCount = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const b2ContactVelocityConstraint* vc = constraints + i;
        // An index below zero cannot address the level table. This is checked before anything is
        // allocated, so there is nothing to release.
        if (vc->indexA < 0 || vc->indexB < 0)
            return nullptr;
        bodyCount = vc->indexA >= bodyCount ? vc->indexA + 1 : bodyCount;
        bodyCount = vc->indexB >= bodyCount ? vc->indexB + 1 : bodyCount;
    }

    // One block: the solver, its steps and the scratch of the schedule
    // (keys, body levels, bucket starts, constraints in bucket order).
    const int64_t keyCount = 3 * static_cast<int64_t>(count) + 1;
    // Rounds the solver's size up to a multiple of 8, so the integer arrays behind it start
    // aligned: 44 becomes 48, and 48 stays 48.
    const int64_t headerSize = (static_cast<int64_t>(sizeof(b2ContactVectorSolver)) + 7) & ~int64_t(7);
    // Three arrays of count (steps, keys, order), the body levels and the bucket starts. There are
    // at most count levels of three kinds, plus one end entry: 2 constraints over 3 bodies need 6
    // + 3 + 7 = 16 words.
    const int64_t words = static_cast<int64_t>(count) * 3 + bodyCount + keyCount;
    const int64_t size = headerSize + words * static_cast<int64_t>(sizeof(int32_t));
    // The allocator takes a 32-bit size, so the sum is formed in 64 bits and checked before
    // narrowing.
    if (size > INT32_MAX)
        return nullptr;
    char* block = static_cast<char*>(allocator->Allocate(static_cast<int32_t>(size)));
    if (block == nullptr)
        return nullptr;

    b2ContactVectorSolver* solver = new (block) b2ContactVectorSolver();
    // The array is borrowed, not copied: it must stay in place for as long as impulses are loaded
    // or stored.
    solver->m_constraints = constraints;
    solver->m_steps = reinterpret_cast<int32_t*>(block + headerSize);
    int32_t* keys = solver->m_steps + count;
    int32_t* order = keys + count;
    int32_t* bodyLevels = order + count;
    int32_t* bucketStart = bodyLevels + bodyCount;

    for (int32_t i = 0; i < bodyCount; ++i)
        bodyLevels[i] = 0;
    int32_t levelCount = 0;
    // Constraints are visited in their original order, which is what keeps the order of any two
    // that share a moving body. Contacts on bodies (1, 2), (2, 3) and (4, 5), all moving, get
    // levels 1, 2 and 1, so the first and the third may share a group.
    for (int32_t i = 0; i < count; ++i)
    {
        const b2ContactVelocityConstraint* vc = constraints + i;
        const bool movesA = b2VectorSolverMoves(vc->invMassA, vc->invIA);
        const bool movesB = b2VectorSolverMoves(vc->invMassB, vc->invIB);
        int32_t level = 0;
        // A side that does not move is skipped both here and in the update below. Otherwise,
        // contacts resting on one fixed body would each get a level of their own and could not be
        // grouped.
        if (movesA)
            level = bodyLevels[vc->indexA];
        if (movesB && bodyLevels[vc->indexB] > level)
            level = bodyLevels[vc->indexB];
        ++level;
        if (movesA)
            bodyLevels[vc->indexA] = level;
        if (movesB)
            bodyLevels[vc->indexB] = level;
        levelCount = level > levelCount ? level : levelCount;
        // Levels start at 1 and keys at 0: a one-point constraint of level 2 gets key 1 × 3 + 1 =
        // 4.
        keys[i] = (level - 1) * 3 + b2VectorKindSlot(vc->pointCount);
    }

    // Stable counting sort by level, then kind.
    const int32_t usedKeys = levelCount * 3;
    for (int32_t k = 0; k <= usedKeys; ++k)
        bucketStart[k] = 0;
    // Counts go one entry too high, so the running sum below turns entry k into the start of
    // bucket k. Bucket sizes 2, 0 and 1 give the starts 0, 2, 2 and the end 3.
    for (int32_t i = 0; i < count; ++i)
        ++bucketStart[keys[i] + 1];
    for (int32_t k = 0; k < usedKeys; ++k)
        bucketStart[k + 1] += bucketStart[k];
    // Placing an item advances its bucket's start, and going through i in ascending order keeps
    // equal keys in their original order.
    for (int32_t i = 0; i < count; ++i)
        order[bucketStart[keys[i]]++] = i;
    // bucketStart[k] is now the end of bucket k.

    int32_t groupCount = 0;
    // Counts groups by the same rule as the fill loop below, and the two must agree, because this
    // count sizes the block. A bucket of 7 gives two groups (4 and 3 lanes); a bucket of 5 gives
    // one group and one scalar step.
    for (int32_t k = 0; k < usedKeys; ++k)
    {
        if (k % 3 == 2)
            continue;
        const int32_t n = bucketStart[k] - (k > 0 ? bucketStart[k - 1] : 0);
        groupCount += n / 4 + (n % 4 >= kVectorPadMin ? 1 : 0);
    }

    const int64_t groupBytes = static_cast<int64_t>(groupCount) * static_cast<int64_t>(sizeof(b2ContactVectorGroup));
    if (groupCount > 0)
    {
        if (groupBytes > INT32_MAX)
        {
            // The groups block does not exist yet on this path or the next, so the first block is
            // the one thing to release.
            allocator->Free(block);
            return nullptr;
        }
        solver->m_groups = static_cast<b2ContactVectorGroup*>(allocator->Allocate(static_cast<int32_t>(groupBytes)));
        if (solver->m_groups == nullptr)
        {
            allocator->Free(block);
            return nullptr;
        }
    }

    int32_t stepCount = 0;
    int32_t group = 0;
    // Walks the buckets in key order, so the steps of a level all come before those of the next
    // level. That order is what makes the result match the one-by-one loop.
    for (int32_t k = 0; k < usedKeys; ++k)
    {
        const int32_t begin = k > 0 ? bucketStart[k - 1] : 0;
        const int32_t end = bucketStart[k];
        int32_t next = begin;
        if (k % 3 != 2)
        {
            const int32_t pointCount = k % 3 == 0 ? 2 : 1;
            while (end - next >= kVectorPadMin)
            {
                b2ContactVectorGroup* g = solver->m_groups + group;
                g->pointCount = pointCount;
                // Takes up to four constraints. With three left, lanes 0 to 2 are real and lane 3
                // repeats lane 0.
                const int32_t lanes = end - next < 4 ? end - next : 4;
                g->laneCount = lanes;
                for (int32_t lane = 0; lane < 4; ++lane)
                {
                    const int32_t index = order[next + (lane < lanes ? lane : 0)];
                    fillVectorLane(g, lane, constraints + index, index);
                }
                next += lanes;
                // Encodes a group as a negative step: group 0 becomes -1 and group 3 becomes -4,
                // so neither can be confused with a constraint index, which starts at 0.
                solver->m_steps[stepCount++] = -1 - group;
                ++group;
            }
        }
        // What the groups did not take: at most one constraint of the one-point and two-point
        // kinds, and the whole bucket of the third kind. They stay within their level.
        for (; next < end; ++next)
            solver->m_steps[stepCount++] = order[next];
    }

    solver->m_stepCount = stepCount;
    solver->m_groupCount = groupCount;
    solver->m_levelCount = levelCount;
    return solver;
#else
    (void)constraints;
    (void)count;
    (void)allocator;
    // The vector code is built for x86-64 alone; elsewhere there is no solver object at all.
    return nullptr;
#endif
}

// Releases the groups before the block that holds the solver, the reverse of the order in Create.
// The groups pointer is null when no group was formed. Impulses are not written back here, so
// StoreImpulses has to come first if they are still needed.
void b2ContactVectorSolver::Destroy(b2ContactVectorSolver* solver, b2StackAllocator* allocator)
{
    if (solver == nullptr)
        return;
    if (solver->m_groups != nullptr)
        allocator->Free(solver->m_groups);
    solver->~b2ContactVectorSolver();
    allocator->Free(solver);
}

// Takes a group number, already decoded from its step, and the velocity array that the
// constraints' body indices refer to. Scalar steps have to be run by the caller at their place in
// the list.
void b2ContactVectorSolver::SolveGroup(int32_t group, b2Velocity* velocities)
{
#if defined(__x86_64__)
    b2ContactVectorGroup* g = m_groups + group;
    if (g->pointCount == 2)
        solveVectorGroup<2>(g, velocities);
    else
        solveVectorGroup<1>(g, velocities);
#else
    (void)group;
    (void)velocities;
#endif
}

// Replaces the groups' impulse totals with those of the constraints, needed after something else
// has changed the latter.
void b2ContactVectorSolver::LoadImpulses()
{
    for (int32_t gi = 0; gi < m_groupCount; ++gi)
    {
        b2ContactVectorGroup* g = m_groups + gi;
        // Padding lanes are refreshed too. If they kept old totals, they would compute other
        // velocities than lane 0 and overwrite its results in the scatter.
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            const b2ContactVelocityConstraint* vc = m_constraints + g->constraint[lane];
            for (int32_t j = 0; j < g->pointCount; ++j)
            {
                g->points[j].normalImpulse[lane] = vc->points[j].normalImpulse.raw();
                g->points[j].tangentImpulse[lane] = vc->points[j].tangentImpulse.raw();
            }
        }
    }
}

// Writes the totals back for grouped constraints; those solved as scalar steps are not touched, as
// they have no copy here.
void b2ContactVectorSolver::StoreImpulses() const
{
    for (int32_t gi = 0; gi < m_groupCount; ++gi)
    {
        const b2ContactVectorGroup* g = m_groups + gi;
        // Stops at the real lanes; the padding holds the same totals as lane 0.
        for (int32_t lane = 0; lane < g->laneCount; ++lane)
        {
            b2ContactVelocityConstraint* vc = m_constraints + g->constraint[lane];
            for (int32_t j = 0; j < g->pointCount; ++j)
            {
                // The lane holds a 32-bit raw value widened to 64 bits, so the cast takes it back
                // to its stored width.
                vc->points[j].normalImpulse = b2Fixed::fromRaw(static_cast<int32_t>(g->points[j].normalImpulse[lane]));
                vc->points[j].tangentImpulse = b2Fixed::fromRaw(static_cast<int32_t>(g->points[j].tangentImpulse[lane]));
            }
        }
    }
}
