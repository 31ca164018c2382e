/*
 * Produces a repeatable stream of 32-bit numbers from eleven state words and two indices that walk
 * down through them. Seeding fills the words and discards the first draws; the bounded and float
 * draws each take one step of next(). Since a draw changes the state, two equally seeded
 * generators stay in step only while they draw equally often. The byte form carries the exact
 * position across.
 */
#include "foundation/battleconfig/BattleRandom.h"

namespace kv {

namespace {

constexpr int32_t LAST_INDEX = BattleRandom::STATE_WORDS - 1;

void putWord(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

uint32_t getWord(const uint8_t* in)
{
    // Widened before shifting: a promoted int could overflow into its sign bit at << 24.
    return (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
           (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
}

} // namespace

BattleRandom::BattleRandom() : m_i(0), m_j(0), m_s{}
{
    setSeed(0xFFFFFFFFu);
}

BattleRandom::~BattleRandom() = default;

void BattleRandom::setSeed(uint32_t seed)
{
    // Zero is a fixed point of the xorshift below, so it would fill the state with zeros and
    // next() would return 0 forever.
    uint32_t x = seed == 0 ? 0xFFFFFFFFu : seed;
    for (uint32_t& word : m_s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        word = x;
    }
    m_i = 0;
    m_j = 7;
    // Nine discarded draws leave m_i at 2 and m_j at 9; another count would shift every later
    // number.
    for (int k = 0; k < 9; ++k) {
        next();
    }
}

uint32_t BattleRandom::next()
{
    uint32_t r = m_s[m_i] + m_s[m_j];
    // Rotates left by 13, so 0x00080000 becomes 1.
    r = (r << 13) | (r >> 19);
    m_s[m_i] = r;
    m_i = m_i == 0 ? LAST_INDEX : m_i - 1;
    m_j = m_j == 0 ? LAST_INDEX : m_j - 1;
    return r;
}

uint32_t BattleRandom::rand(int32_t n)
{
    const uint32_t r = next();
    return n == 0 ? r : r % static_cast<uint32_t>(n);
}

float BattleRandom::randFloat()
{
    // 2^-32 is exact in float; the conversion rounds to nearest.
    return static_cast<float>(next()) * 0x1p-32f;
}

void BattleRandom::writeState(uint8_t* out) const
{
    putWord(out, static_cast<uint32_t>(m_i));
    putWord(out + 4, static_cast<uint32_t>(m_j));
    for (int32_t k = 0; k < STATE_WORDS; ++k) {
        putWord(out + 8 + 4 * k, m_s[k]);
    }
}

bool BattleRandom::readState(const uint8_t* in)
{
    const int32_t i = static_cast<int32_t>(getWord(in));
    const int32_t j = static_cast<int32_t>(getWord(in + 4));
    // Words from 0x80000000 up are negative after the cast, so the lower bounds catch them.
    if (i < 0 || i > LAST_INDEX || j < 0 || j > LAST_INDEX) {
        return false;
    }
    m_i = i;
    m_j = j;
    for (int32_t k = 0; k < STATE_WORDS; ++k) {
        m_s[k] = getWord(in + 8 + 4 * k);
    }
    return true;
}

bool BattleRandom::operator==(const BattleRandom& other) const
{
    if (m_i != other.m_i || m_j != other.m_j) {
        return false;
    }
    for (int32_t k = 0; k < STATE_WORDS; ++k) {
        if (m_s[k] != other.m_s[k]) {
            return false;
        }
    }
    return true;
}

} // namespace kv
