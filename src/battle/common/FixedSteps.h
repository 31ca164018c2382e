#pragma once

#include <cstdint>

namespace kv {

// Fixed-point steps the behaviour components share. Every float step that
// feeds the simulation goes through one of these functions, so it is the
// same on every compiler and optimisation level.

// (a x b) >> 16 with a 64-bit product, low 32 bits.
inline int32_t fixedMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16);
}

// |v| with the wrap of 0 - v (INT32_MIN stays).
inline int32_t fixedAbs(int32_t v)
{
    return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}

// (a x a) >> 16 kept in 64 bits: squared distances that must not wrap.
inline int64_t fixedSquare64(int32_t a)
{
    return (static_cast<int64_t>(a) * a) >> 16;
}

// floor(sqrt(n)) by bits.
uint64_t integerSqrt(uint64_t n);

// (a << 16) / b toward zero; 0 for a zero divisor.
int32_t fixedDiv(int32_t a, int32_t b);

// A 16.16 value taken to float and back through b2Fixed::fromFloat (out of
// range gives 0).
int32_t fixedThroughFloat(int32_t raw);

// The square root of a 16.16 value by integer arithmetic (0 for <= 0).
int32_t fixedSqrt(int32_t raw);

// The parabola sine of an angle in radians (16.16), wrapped to (-pi, pi] first.
int32_t fixedSine(int32_t angle);
int32_t fixedCosine(int32_t angle);

} // namespace kv
