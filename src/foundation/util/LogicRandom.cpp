#include "foundation/util/LogicRandom.h"

LogicRandom::LogicRandom() : m_seed(0) {}

LogicRandom::LogicRandom(int32_t seed) : m_seed(seed) {}

void LogicRandom::setIteratedRandomSeed(int32_t seed)
{
    m_seed = seed;
}

void LogicRandom::setIteratedRandomState(int32_t state)
{
    m_seed = state;
}

int32_t LogicRandom::getIteratedRandomSeed() const
{
    return m_seed;
}

int32_t LogicRandom::rand(int32_t n)
{
    if (n <= 0) {
        return 0;
    }
    uint32_t x = m_seed == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(m_seed);
    x ^= x << 13;
    // Arithmetic shift: the sign bit is copied into the top 17 bits.
    uint32_t fill = (x & 0x80000000u) != 0 ? 0xFFFF8000u : 0u;
    x ^= (x >> 17) | fill;
    x ^= x << 5;
    int32_t s = static_cast<int32_t>(x);
    m_seed = s;
    // |INT32_MIN| keeps its sign, so that one state yields a non-positive result.
    int32_t y = s < 0 ? static_cast<int32_t>(0u - x) : s;
    return y % n;
}
