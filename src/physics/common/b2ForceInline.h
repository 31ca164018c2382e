#pragma once

// Forced inlining keeps the solvers' hot loops flat in the optimised builds
// that are measured. Under AddressSanitizer gcc's instrumentation of the
// force-inlined copies grows faster than linearly (b2ContactSolver.cpp alone
// took 104 s to compile with ASan and UBSan at -O1, 8 s as plain inline
// functions), and nothing is measured there: a sanitizer build leaves the
// choice to the compiler. The results are the same either way (integer
// fixed-point arithmetic).
#if defined(__SANITIZE_ADDRESS__)
#define B2_FORCE_INLINE inline
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define B2_FORCE_INLINE inline
#endif
#endif
#ifndef B2_FORCE_INLINE
#define B2_FORCE_INLINE inline __attribute__((always_inline))
#endif
