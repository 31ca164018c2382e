#pragma once

// Four 16.16 values side by side, one in the low 32 bits of each 64-bit lane
// of an AVX2 register, computed exactly by the b2Fixed rules. The high 32 bits
// of a lane carry no meaning: products read only the low halves, sums and
// differences work on 32-bit elements (so they wrap at 32 bits), comparisons
// and minima/maxima compare the low 32-bit elements as signed values, and a
// selection takes the low element's mask. Only x86-64 has them; callers check
// b2VectorUnitsEnabled() first.

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

#define B2_LANES_INLINE inline __attribute__((target("avx2"), always_inline))

namespace b2FixedLanes
{

// Four values from four consecutive 32-bit integers.
B2_LANES_INLINE __m256i load(const int32_t* p)
{
    return _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The low halves to four consecutive 32-bit integers.
B2_LANES_INLINE void store(int32_t* p, __m256i a)
{
    const __m256i packed = _mm256_permutevar8x32_epi32(a, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
}

// Four values kept one per 64-bit integer (only the low halves count).
B2_LANES_INLINE __m256i loadWide(const int64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
B2_LANES_INLINE void storeWide(int64_t* p, __m256i a) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), a); }

B2_LANES_INLINE __m256i add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
B2_LANES_INLINE __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
B2_LANES_INLINE __m256i neg(__m256i a) { return _mm256_sub_epi32(_mm256_setzero_si256(), a); }

// The exact signed 64-bit product of the low halves; a logical shift by 16
// leaves bits 16..47 in the low half, which are the low 32 bits of the
// floored product just as the arithmetic shift would.
B2_LANES_INLINE __m256i mul(__m256i a, __m256i b) { return _mm256_srli_epi64(_mm256_mul_epi32(a, b), 16); }
// The same for two lanes.
B2_LANES_INLINE __m128i mul(__m128i a, __m128i b) { return _mm_srli_epi64(_mm_mul_epi32(a, b), 16); }

B2_LANES_INLINE __m256i min(__m256i a, __m256i b) { return _mm256_min_epi32(a, b); }
B2_LANES_INLINE __m256i max(__m256i a, __m256i b) { return _mm256_max_epi32(a, b); }

// All ones in the low half where the value is >= 0.
B2_LANES_INLINE __m256i nonNegative(__m256i a) { return _mm256_cmpgt_epi32(a, _mm256_set1_epi32(-1)); }
B2_LANES_INLINE __m256i both(__m256i m1, __m256i m2) { return _mm256_and_si256(m1, m2); }
// `b` where the mask is set, otherwise `a`.
B2_LANES_INLINE __m256i select(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(a, b, mask); }

}  // namespace b2FixedLanes

#undef B2_LANES_INLINE

#endif
