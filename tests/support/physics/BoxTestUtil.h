#pragma once

// Integer boxes and a pinned generator for the broad-phase and tree tests.

#include "physics/collision/b2Collision.h"
#include "physics/common/b2Math.h"

#include <cstdint>

namespace physics_test {

constexpr int32_t kOne = 65536;

inline b2Fixed fxRaw(int32_t raw)
{
    return b2Fixed::fromRaw(raw);
}

inline b2AABB box(int32_t lx, int32_t ly, int32_t ux, int32_t uy)
{
    b2AABB b;
    b.lowerBound = b2Vec2(fxRaw(lx), fxRaw(ly));
    b.upperBound = b2Vec2(fxRaw(ux), fxRaw(uy));
    return b;
}

inline b2AABB shifted(const b2AABB& b, int32_t dx, int32_t dy)
{
    return box(b.lowerBound.x.raw() + dx, b.lowerBound.y.raw() + dy, b.upperBound.x.raw() + dx,
               b.upperBound.y.raw() + dy);
}

// Pinned generator so that every run builds the same trees.
class Lcg
{
public:
    explicit Lcg(uint64_t seed) : m_state(seed) {}
    uint32_t next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(m_state >> 33);
    }
    // Inclusive range.
    int32_t range(int32_t lo, int32_t hi)
    {
        return lo + static_cast<int32_t>(next() % static_cast<uint32_t>(hi - lo + 1));
    }

private:
    uint64_t m_state;
};

// Draws x before y: argument evaluation order differs between compilers.
inline b2Vec2 randomVec(Lcg& rng, int32_t lo, int32_t hi)
{
    const int32_t x = rng.range(lo, hi);
    const int32_t y = rng.range(lo, hi);
    return b2Vec2(fxRaw(x), fxRaw(y));
}

} // namespace physics_test
