#pragma once

#include <cstdint>

namespace kv {

// The battle's deterministic generator: 32-bit integer steps only, so client
// and server draw the same numbers from the same seed. A plain value of
// thirteen words (i, j, s[0..10]); copying it copies the sequence position.
class BattleRandom {
public:
    static constexpr int32_t STATE_WORDS = 11;
    static constexpr int32_t STATE_SIZE = 52; // bytes written by writeState

    BattleRandom();
    ~BattleRandom();

    // Seed 0 acts as 0xFFFFFFFF.
    void setSeed(uint32_t seed);
    uint32_t next();
    // next() modulo n taken as unsigned; the raw draw when n is 0. One draw either way.
    uint32_t rand(int32_t n);
    // next() scaled into [0, 1]; the top 128 raw values give exactly 1.0.
    float randFloat();

    // i, j, s[0..10] as big-endian words into exactly STATE_SIZE bytes.
    void writeState(uint8_t* out) const;
    // The same layout back. An index outside 0..10 would make next() read
    // past the state, so such a record is refused (false, nothing changed).
    bool readState(const uint8_t* in);

    int32_t getIndexI() const { return m_i; }
    int32_t getIndexJ() const { return m_j; }
    uint32_t getStateWord(int32_t k) const { return k >= 0 && k < STATE_WORDS ? m_s[k] : 0; }

    bool operator==(const BattleRandom& other) const;

private:
    int32_t m_i;
    int32_t m_j;
    uint32_t m_s[STATE_WORDS];
};

} // namespace kv
