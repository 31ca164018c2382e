/*
 * Produces a repeatable number sequence from a seed. setSeed fills the state words, nextInt has
 * regenerate renew them all whenever m_index is 0 and then scrambles one word per call, and rand
 * reduces that word to a range.
 */
#include "foundation/util/LogicMersenneTwister.h"

#include <cstring>

namespace {

// Products and sums wrap in 32 bits; done unsigned so nothing overflows.
int32_t wrapMulAdd(int32_t value, uint32_t factor, uint32_t addend)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) * factor + addend);
}

} // namespace

LogicMersenneTwister::LogicMersenneTwister() : LogicMersenneTwister(DEFAULT_SEED) {}

LogicMersenneTwister::LogicMersenneTwister(int32_t seed)
{
    clear();
    setSeed(seed);
}

void LogicMersenneTwister::setSeed(int32_t seed)
{
    // Index 0 makes the next draw regenerate first, so the seeded words are not handed out
    // directly.
    m_index = 0;
    m_state[0] = seed;
    for (int32_t i = 1; i < STATE_SIZE; ++i) {
        const int32_t previous = m_state[i - 1];
        // The constant is added at every step, where the textbook adds the index.
        m_state[i] = wrapMulAdd(previous ^ (previous >> 30), 1812433253u, 1812433253u);
    }
}

void LogicMersenneTwister::clear()
{
    // An all-zero state regenerates to zeros, so nextInt returns 0 until setSeed is called.
    std::memset(m_state, 0, sizeof(m_state));
    m_index = 0;
}

void LogicMersenneTwister::regenerate()
{
    // Works in place, so the order matters: i = 227 already reads the new word 0.
    for (int32_t i = 0; i < STATE_SIZE; ++i) {
        const int32_t next = m_state[(i + 1) % STATE_SIZE];
        const int32_t y = static_cast<int32_t>((static_cast<uint32_t>(m_state[i]) & 0x80000000u) |
                                               (static_cast<uint32_t>(next) & 0x7FFFFFFEu));
        // The signed shift copies the top bit of y, so it lands in bits 31 and 30.
        int32_t v = m_state[(i + 397) % STATE_SIZE] ^ (y >> 1);
        if ((next & 1) != 0) {
            v ^= static_cast<int32_t>(0x9908B0DFu);
        }
        m_state[i] = v;
    }
}

int32_t LogicMersenneTwister::nextInt()
{
    if (m_index == 0) {
        regenerate();
    }
    int32_t y = m_state[m_index];
    m_index = (m_index + 1) % STATE_SIZE;

    y ^= y >> 11;
    y ^= static_cast<int32_t>((static_cast<uint32_t>(y) << 7) & 0x9D2C5680u);
    y ^= static_cast<int32_t>((static_cast<uint32_t>(y) << 15) & 0xEFC60000u);
    y ^= y >> 18;
    return y;
}

// A positive n uses up exactly one word, so one extra call shifts all later results.
int32_t LogicMersenneTwister::rand(int32_t n)
{
    if (n <= 0) {
        return 0;
    }
    const int32_t value = nextInt();
    // |INT32_MIN| stays INT32_MIN, as on the server.
    const int32_t magnitude = value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
    return magnitude % n;
}
