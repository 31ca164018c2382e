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

#if defined(__x86_64__)

#include "physics/common/b2FixedLanes.h"

#include <immintrin.h>

// The point-only pass with the products of one joint side by side, each
// exactly the b2Fixed product of the low 32 bits of a 64-bit lane (a logical
// shift by 16 leaves the floored product's low 32 bits there); sums and
// differences are 32-bit, so they wrap as the scalar ones do. Lanes run
// B.x, B.y, A.x, A.y; a subtraction from A is an addition of the wrapped
// negation, which is the same modulo 2^32.
inline __attribute__((target("avx2"), always_inline)) void b2RevoluteJoint::SolvePointOnlyLanes(
    b2Velocity* velocities)
{
    const __m256i* lanes = reinterpret_cast<const __m256i*>(m_lanes);
    using b2FixedLanes::mul;
    // Swaps the two 64-bit lanes of each half.
    constexpr int kSwap = 0x4E;

    b2Velocity& velocityA = velocities[m_indexA];
    b2Velocity& velocityB = velocities[m_indexB];
    const __m128i vB = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&velocityB.v));
    const __m128i vA = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&velocityA.v));
    const __m256i v = _mm256_cvtepi32_epi64(_mm_unpacklo_epi64(vB, vA));
    const __m256i w = _mm256_cvtepi32_epi64(
        _mm_setr_epi32(velocityB.w.raw(), velocityB.w.raw(), velocityA.w.raw(), velocityA.w.raw()));

    // s × r = ((−s) × r.y, s × r.x): (−wB) rB.y, wB rB.x, (−wA) rA.y, wA rA.x
    const __m256i spin = mul(_mm256_sign_epi32(w, _mm256_setr_epi32(-1, 0, 1, 0, -1, 0, 1, 0)),
                             _mm256_loadu_si256(lanes + 0));
    const __m256i point = _mm256_add_epi32(v, spin);
    // −Cdot = (vA + wA × rA) − (vB + wB × rB)
    const __m128i rhs = _mm_sub_epi32(_mm256_extracti128_si256(point, 1), _mm256_castsi256_si128(point));

    // ey.y b.x − ey.x b.y and ex.x b.y − ex.y b.x, then times 1 / det.
    const __m256i spread = _mm256_permute4x64_epi64(_mm256_castsi128_si256(rhs), 0x14);
    const __m256i terms = mul(spread, _mm256_loadu_si256(lanes + 1));
    const __m256i solved = mul(_mm256_sub_epi32(terms, _mm256_shuffle_epi32(terms, kSwap)),
                               _mm256_loadu_si256(lanes + 2));
    // (ix, iy, ix, iy) and (iy, ix, iy, ix)
    const __m256i impulse = _mm256_permute4x64_epi64(solved, 0x88);
    const __m256i swapped = _mm256_permute4x64_epi64(solved, 0x22);

    const __m256i linear = mul(impulse, _mm256_loadu_si256(lanes + 3));
    const __m256i arms = mul(swapped, _mm256_loadu_si256(lanes + 4));
    // r × impulse = r.x iy − r.y ix, for B in lane 0 and A in lane 2.
    const __m256i angular = mul(_mm256_sub_epi32(arms, _mm256_shuffle_epi32(arms, kSwap)),
                                _mm256_loadu_si256(lanes + 5));

    const __m256i toA = _mm256_setr_epi32(1, 1, 1, 1, -1, -1, -1, -1);
    const __m256i vNew = _mm256_add_epi32(v, _mm256_sign_epi32(linear, toA));
    const __m256i wNew = _mm256_add_epi32(w, _mm256_sign_epi32(angular, toA));

    const __m128i ixy = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(impulse, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    m_impulse.x += b2Fixed::fromRaw(_mm_cvtsi128_si32(ixy));
    m_impulse.y += b2Fixed::fromRaw(_mm_extract_epi32(ixy, 1));

    const __m128i packed =
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(vNew, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    // A first, then B, as the scalar pass writes them.
    _mm_storeh_pi(reinterpret_cast<__m64*>(&velocityA.v), _mm_castsi128_ps(packed));
    velocityA.w = b2Fixed::fromRaw(_mm_cvtsi128_si32(_mm256_extracti128_si256(wNew, 1)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&velocityB.v), packed);
    velocityB.w = b2Fixed::fromRaw(_mm_cvtsi128_si32(_mm256_castsi256_si128(wNew)));
}

#endif
