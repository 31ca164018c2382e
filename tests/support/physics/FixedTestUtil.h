#pragma once

// Fixed-point values, transforms and a seeded generator for the physics tests.

#include "physics/common/b2Math.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace physics_test {

inline constexpr b2Fixed raw(int32_t r)
{
    return b2Fixed::fromRaw(r);
}

inline constexpr b2Fixed F(int32_t r)
{
    return b2Fixed::fromRaw(r);
}

inline constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Nearest raw value; exact for the binary fractions the tests mostly use.
inline b2Fixed fx(double v)
{
    return b2Fixed::fromRaw(static_cast<int32_t>(std::llround(v * 65536.0)));
}

inline b2Vec2 vec(double x, double y)
{
    return b2Vec2(fx(x), fx(y));
}

inline b2Vec2 vecRaw(int32_t x, int32_t y)
{
    return b2Vec2(raw(x), raw(y));
}

inline double toDouble(b2Fixed f)
{
    return static_cast<double>(f.raw()) / 65536.0;
}

inline double dist(const b2Vec2& a, const b2Vec2& b)
{
    return std::hypot(toDouble(a.x) - toDouble(b.x), toDouble(a.y) - toDouble(b.y));
}

// The game's step: 1/60 s.
inline constexpr b2Fixed kDt = b2Fixed::fromRaw(1092);

// Exact identity rotation (b2Rot::Set(0) gives a cosine of 65533, not 65536).
inline b2Transform identityAt(const b2Vec2& p)
{
    b2Transform xf;
    xf.SetIdentity();
    xf.p = p;
    return xf;
}

inline b2Transform identity()
{
    return identityAt(b2Vec2());
}

inline b2Transform rotatedAt(const b2Vec2& p, b2Fixed angle)
{
    b2Transform xf;
    xf.Set(p, angle);
    return xf;
}

// Xorshift32: the seeded source of the table-driven and digest tests.
class Rng
{
public:
    explicit Rng(uint32_t seed) : m_state(seed ? seed : 1u) {}

    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

    int32_t nextInt() { return static_cast<int32_t>(next()); }

    // Raw value in [-limit, limit).
    int32_t nextIn(int32_t limit)
    {
        return static_cast<int32_t>(next() % (2u * static_cast<uint32_t>(limit))) - limit;
    }

    // Raw value in [lo, hi].
    int32_t range(int32_t lo, int32_t hi)
    {
        const uint32_t span = static_cast<uint32_t>(hi - lo) + 1u;
        return lo + static_cast<int32_t>(next() % span);
    }

    b2Fixed fixedIn(double lo, double hi)
    {
        return raw(range(fx(lo).raw(), fx(hi).raw()));
    }

    b2Vec2 vecIn(double lo, double hi)
    {
        const b2Fixed x = fixedIn(lo, hi);
        return b2Vec2(x, fixedIn(lo, hi));
    }

private:
    uint32_t m_state;
};

}  // namespace physics_test
