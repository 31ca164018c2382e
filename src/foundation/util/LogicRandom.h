#pragma once

#include <cstdint>

// Deterministic xorshift generator of the logic layer. Client and server must
// draw the same sequence, so the middle shift is arithmetic, not logical.
class LogicRandom {
public:
    LogicRandom();
    explicit LogicRandom(int32_t seed);

    void setIteratedRandomSeed(int32_t seed);
    // Same effect as setIteratedRandomSeed; used when a saved state is restored.
    void setIteratedRandomState(int32_t state);
    int32_t getIteratedRandomSeed() const;

    // In [0, n) for n > 0 (the single state INT32_MIN gives a value <= 0);
    // 0 without advancing for n <= 0.
    int32_t rand(int32_t n);

private:
    int32_t m_seed;
};
