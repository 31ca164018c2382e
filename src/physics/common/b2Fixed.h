#pragma once

#include <cstdint>

// Signed 16.16 fixed-point number held in one 32-bit integer (raw / 65536).
// Client and server must reach bit-identical results, so every operation
// below rounds exactly one way and wraps at 32 bits. Construction is only
// through the named factories so raw values and whole numbers never mix up.
class b2Fixed
{
public:
    static constexpr int32_t kOne = 0x10000;

    constexpr b2Fixed() = default;

    static constexpr b2Fixed fromRaw(int32_t raw)
    {
        b2Fixed f;
        f.m_raw = raw;
        return f;
    }

    // i × 65536 taken modulo 2^32.
    static constexpr b2Fixed fromInt(int32_t i)
    {
        return fromRaw(static_cast<int32_t>(static_cast<uint32_t>(i) << 16));
    }

    // Converts from the IEEE-754 bits with integer operations only. Values
    // outside the convertible range give 0.
    static b2Fixed fromFloat(float x) { return fromFloat(x, b2Fixed()); }

    // As above, but out-of-range inputs (x <= -256, x >= 65536, inf, NaN)
    // leave `previous` as the result.
    static b2Fixed fromFloat(float x, b2Fixed previous);

    // Raw value converted to float (round to nearest), then scaled by 2^-16.
    float toFloat() const { return static_cast<float>(m_raw) * (1.0f / 65536.0f); }

    constexpr int32_t raw() const { return m_raw; }
    constexpr void setRaw(int32_t raw) { m_raw = raw; }

    constexpr b2Fixed operator-() const
    {
        return fromRaw(static_cast<int32_t>(0u - static_cast<uint32_t>(m_raw)));
    }

    constexpr b2Fixed& operator+=(b2Fixed o)
    {
        m_raw = static_cast<int32_t>(static_cast<uint32_t>(m_raw) + static_cast<uint32_t>(o.m_raw));
        return *this;
    }
    constexpr b2Fixed& operator-=(b2Fixed o)
    {
        m_raw = static_cast<int32_t>(static_cast<uint32_t>(m_raw) - static_cast<uint32_t>(o.m_raw));
        return *this;
    }
    constexpr b2Fixed& operator*=(b2Fixed o) { return *this = mul(*this, o); }
    constexpr b2Fixed& operator/=(b2Fixed o) { return *this = div(*this, o); }

    // Exact 64-bit product, arithmetic shift right by 16 (floor), low 32 bits.
    static constexpr b2Fixed mul(b2Fixed a, b2Fixed b)
    {
        const int64_t p = static_cast<int64_t>(a.m_raw) * static_cast<int64_t>(b.m_raw);
        return fromRaw(static_cast<int32_t>(p >> 16));
    }

    // (a · 2^32) / b truncated toward zero in 64 bits, then shifted right by
    // 16 (floor). Zero divisor gives 0.
    static constexpr b2Fixed div(b2Fixed a, b2Fixed b)
    {
        return fromRaw(static_cast<int32_t>(div64(shl32(a.m_raw), b.m_raw) >> 16));
    }

    // 1.0 / d by the division rule: (2^48 / d) >> 16.
    constexpr b2Fixed reciprocal() const
    {
        return fromRaw(static_cast<int32_t>(div64(int64_t(1) << 48, m_raw) >> 16));
    }

    // Signed 64-bit quotient toward zero; a zero divisor gives 0 and the one
    // overflowing case (INT64_MIN / -1) gives INT64_MIN instead of trapping.
    static constexpr int64_t div64(int64_t n, int64_t d)
    {
        if (d == 0)
            return 0;
        if (d == -1)
            return static_cast<int64_t>(0u - static_cast<uint64_t>(n));
        return n / d;
    }

    friend constexpr bool operator==(b2Fixed a, b2Fixed b) { return a.m_raw == b.m_raw; }
    friend constexpr bool operator!=(b2Fixed a, b2Fixed b) { return a.m_raw != b.m_raw; }
    friend constexpr bool operator<(b2Fixed a, b2Fixed b) { return a.m_raw < b.m_raw; }
    friend constexpr bool operator<=(b2Fixed a, b2Fixed b) { return a.m_raw <= b.m_raw; }
    friend constexpr bool operator>(b2Fixed a, b2Fixed b) { return a.m_raw > b.m_raw; }
    friend constexpr bool operator>=(b2Fixed a, b2Fixed b) { return a.m_raw >= b.m_raw; }

private:
    static constexpr int64_t shl32(int32_t v)
    {
        return static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(v)) << 32);
    }

    int32_t m_raw = 0;
};

constexpr b2Fixed operator+(b2Fixed a, b2Fixed b) { return a += b; }
constexpr b2Fixed operator-(b2Fixed a, b2Fixed b) { return a -= b; }
constexpr b2Fixed operator*(b2Fixed a, b2Fixed b) { return b2Fixed::mul(a, b); }
constexpr b2Fixed operator/(b2Fixed a, b2Fixed b) { return b2Fixed::div(a, b); }

// The constants the solver steps use most, shared by every file.
inline constexpr b2Fixed b2_fixedZero = b2Fixed();
inline constexpr b2Fixed b2_fixedOne = b2Fixed::fromRaw(b2Fixed::kOne);
inline constexpr b2Fixed b2_fixedTwo = b2Fixed::fromRaw(2 * b2Fixed::kOne);

// Absolute value of the raw integer (the most negative value wraps to itself).
constexpr b2Fixed b2Abs(b2Fixed a) { return a.raw() < 0 ? -a : a; }
constexpr b2Fixed b2Min(b2Fixed a, b2Fixed b) { return a < b ? a : b; }
constexpr b2Fixed b2Max(b2Fixed a, b2Fixed b) { return a > b ? a : b; }
constexpr b2Fixed b2Clamp(b2Fixed a, b2Fixed low, b2Fixed high) { return b2Max(low, b2Min(a, high)); }
