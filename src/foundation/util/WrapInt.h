#pragma once

#include <cstdint>

// 32-bit signed arithmetic that wraps like the server's: done in unsigned so
// no step overflows, whatever the build flags.
namespace WrapInt {

constexpr int32_t add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int32_t mul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

constexpr int32_t neg(int32_t a)
{
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// Shifts the bit pattern; 0 <= shift < 32.
constexpr int32_t shl(int32_t a, int shift)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) << shift);
}

// Truncating division; 0 for a zero divisor, and INT32_MIN / -1 wraps to
// INT32_MIN instead of trapping.
constexpr int32_t divide(int32_t a, int32_t b)
{
    if (b == 0) {
        return 0;
    }
    if (b == -1) {
        return neg(a);
    }
    return a / b;
}

} // namespace WrapInt
