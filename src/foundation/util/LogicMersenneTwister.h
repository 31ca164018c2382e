#pragma once

#include <cstdint>

// The rules' generator of chest rewards, gem drops, card picks and scroll
// draws. It works on signed 32-bit words with arithmetic right shifts, so its
// sequence is not the textbook one; client and server must agree on it.
class LogicMersenneTwister {
public:
    static constexpr int32_t STATE_SIZE = 624;
    static constexpr int32_t DEFAULT_SEED = 324876476;

    LogicMersenneTwister();
    explicit LogicMersenneTwister(int32_t seed);

    void setSeed(int32_t seed);
    void clear();
    int32_t nextInt();
    // |nextInt()| mod n; 0 without drawing when n <= 0. The one word whose
    // absolute value stays negative gives a result of 0 or below.
    int32_t rand(int32_t n);

    int32_t getIndex() const { return m_index; }

private:
    void regenerate();

    int32_t m_state[STATE_SIZE];
    int32_t m_index;
};
