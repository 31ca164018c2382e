#pragma once

// Building blocks of the collision code's AVX2 paths, on the lane rules of
// b2FixedLanes.h. Each 64-bit lane holds one 16.16 value in its low half (the
// high half is ignored, or holds the y of a b2Vec2 loaded whole), so a lane
// computes what the scalar code computes, bit for bit.
// Callers check b2VectorUnitsEnabled() first and keep the scalar path.

#include "physics/common/b2FixedLanes.h"
#include "physics/common/b2Math.h"
#include "physics/common/b2Settings.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KV_FIXED_LANES 1

#include <immintrin.h>

#include <cstdint>

#define KV_LANES_AVX2 __attribute__((target("avx2")))

static_assert(sizeof(b2Vec2) == 8 && b2_maxPolygonVertices % 4 == 0, "passes of four read whole b2Vec2 arrays");
static_assert(sizeof(b2Transform) == 16, "a transform loads as p.x, p.y, q.s, q.c");

// Four and two products at once, by the one lane product rule.
KV_LANES_AVX2 inline __m256i b2LanesMul4(__m256i a, __m256i b) { return b2FixedLanes::mul(a, b); }
KV_LANES_AVX2 inline __m128i b2LanesMul2(__m128i a, __m128i b) { return b2FixedLanes::mul(a, b); }

// Four entries of a b2Vec2 array: x in each lane's low half, y in the high.
KV_LANES_AVX2 inline __m256i b2LanesLoad4(const b2Vec2* v)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
}

// The y halves moved down into the low halves.
KV_LANES_AVX2 inline __m256i b2LanesY4(__m256i v)
{
    return _mm256_srli_epi64(v, 32);
}

// Lanes of x and y back into four b2Vec2.
KV_LANES_AVX2 inline void b2LanesStore4(b2Vec2* out, __m256i x, __m256i y)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blend_epi32(x, _mm256_slli_epi64(y, 32), 0xAA));
}

// b2Mul(q, v) for the four points of one load; q as two broadcast values.
KV_LANES_AVX2 inline void b2LanesRotate4(__m256i c, __m256i s, __m256i v, __m256i* x, __m256i* y)
{
    const __m256i vy = b2LanesY4(v);
    *x = _mm256_sub_epi32(b2LanesMul4(c, v), b2LanesMul4(s, vy));
    *y = _mm256_add_epi32(b2LanesMul4(s, v), b2LanesMul4(c, vy));
}

// Lanes from `valid` on get `fill`, a value the caller's reduction never picks.
KV_LANES_AVX2 inline __m256i b2LanesMask4(__m256i x, int32_t valid, int32_t fill)
{
    if (valid >= 4)
        return x;
    const __m256i keep = _mm256_cmpgt_epi64(_mm256_set1_epi64x(valid), _mm256_set_epi64x(3, 2, 1, 0));
    return _mm256_blendv_epi8(_mm256_set1_epi32(fill), x, keep);
}

// The largest (smallest) of the four values, in every lane.
KV_LANES_AVX2 inline __m256i b2LanesMax4(__m256i x)
{
    const __m256i half = _mm256_max_epi32(x, _mm256_permute4x64_epi64(x, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm256_max_epi32(half, _mm256_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
}
KV_LANES_AVX2 inline __m256i b2LanesMin4(__m256i x)
{
    const __m256i half = _mm256_min_epi32(x, _mm256_permute4x64_epi64(x, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm256_min_epi32(half, _mm256_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
}

// The first lane whose low half is set in a comparison result, or -1.
KV_LANES_AVX2 inline int32_t b2LanesFirstSet4(__m256i compared)
{
    const uint32_t bytes = static_cast<uint32_t>(_mm256_movemask_epi8(compared)) & 0x0F0F0F0Fu;
    return bytes != 0 ? __builtin_ctz(bytes) >> 3 : -1;
}

// The first lane holding `value` (some lane must): the scalar searches
// replace only on a strict improvement, so the first of equal values wins.
KV_LANES_AVX2 inline int32_t b2LanesFirst4(__m256i x, __m256i value)
{
    return b2LanesFirstSet4(_mm256_cmpeq_epi32(x, value));
}

// The low half of lane 0.
KV_LANES_AVX2 inline b2Fixed b2LanesFirstValue(__m256i x)
{
    return b2Fixed::fromRaw(_mm256_cvtsi256_si32(x));
}

#endif
