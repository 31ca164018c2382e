#pragma once

// Small helpers shared by the shape, collision and time-of-impact tests.

#include "physics/common/b2Math.h"

#include <cmath>
#include <cstdint>

namespace shapes_test {

inline constexpr b2Fixed raw(int32_t r)
{
    return b2Fixed::fromRaw(r);
}

// Exact for the binary fractions the tests use (0.5, 0.25, ...).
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

// Deterministic generator for the table-driven and digest tests.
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

// FNV-1a, 64 bits, over the raw little-endian bytes of each value.
class Digest
{
public:
    void addInt(int32_t v)
    {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
        {
            m_hash ^= static_cast<uint8_t>(u >> (8 * i));
            m_hash *= 0x100000001B3ull;
        }
    }
    void add(b2Fixed f) { addInt(f.raw()); }
    void add(const b2Vec2& v)
    {
        add(v.x);
        add(v.y);
    }
    void add(bool b) { addInt(b ? 1 : 0); }

    uint64_t value() const { return m_hash; }

private:
    uint64_t m_hash = 0xCBF29CE484222325ull;
};

}  // namespace shapes_test
