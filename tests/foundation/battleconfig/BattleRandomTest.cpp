/*
 * Pins the exact output of a seeded generator that steps two indices down a table of 11 words.
 * Some tests seed it and compare outputs, indices or table words with fixed values; others load a
 * crafted state through generatorDrawing, so that the next raw draw is known and only its mapping
 * to a range or fraction is tested. The saved state is checked for byte layout, round trip and
 * refusal of bad indices. A digest over a long mixed run covers far more draws than the short
 * cases.
 */
#include "foundation/battleconfig/BattleRandom.h"
#include "support/ByteText.h"
#include "foundation/util/Fnv1a.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using kv::BattleRandom;

namespace {


// A generator whose next draw returns exactly raw: i = 0, j = 7, s[7] = 0 and
// s[0] rotated so that the draw's rotate-left brings raw back.
BattleRandom generatorDrawing(uint32_t raw)
{
    // The layout is i in bytes 0-3, j in bytes 4-7, then the table words, so s[0] sits at offset
    // 8. The zero fill leaves s[7] at 0, which adds nothing to the draw.
    uint8_t state[BattleRandom::STATE_SIZE] = {};
    kvtest::putWord(state, 0);
    kvtest::putWord(state + 4, 7);
    // Rotates raw right by 13 bits: raw = 1 is stored as 0x00080000, and the draw turns it back
    // into 1.
    kvtest::putWord(state + 8, (raw >> 13) | (raw << 19));
    BattleRandom random;
    EXPECT_TRUE(random.readState(state));
    return random;
}

// One step of the seeding recurrence, written apart from the class so that table words can be
// checked against it.
uint32_t xorshift(uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Comparing bits is stricter than comparing floats, where 0.0 and -0.0 are equal.
uint32_t floatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

TEST(BattleRandom, SeedZeroActsAsAllOnesAndIsTheDefault)
{
    BattleRandom zero;
    zero.setSeed(0);
    BattleRandom ones;
    ones.setSeed(0xFFFFFFFFu);
    const BattleRandom fresh;
    EXPECT_TRUE(zero == ones);
    EXPECT_TRUE(fresh == ones);
    for (int k = 0; k < 50; ++k) {
        ASSERT_EQ(zero.next(), ones.next()) << k;
    }
}

TEST(BattleRandom, SeedingLeavesIndicesAfterNineDraws)
{
    BattleRandom random;
    random.setSeed(12345);
    // Each draw steps both indices down by one and wraps from 0 to 10. Nine draws from i = 0, j =
    // 7 therefore end at i = 2, j = 9.
    EXPECT_EQ(random.getIndexI(), 2);
    EXPECT_EQ(random.getIndexJ(), 9);
    // The warm-up draws replace s[0] and s[10] down to s[3]; s[1] and s[2]
    // still hold the second and third xorshift steps of the seed.
    EXPECT_EQ(random.getStateWord(1), xorshift(xorshift(12345)));
    EXPECT_EQ(random.getStateWord(2), xorshift(xorshift(xorshift(12345))));
    // Checks the helper itself: 1 becomes 0x2001, the right shift changes nothing, and 0x2001 ^
    // 0x40020 is 0x42021, or 270369.
    EXPECT_EQ(xorshift(1), 270369u);
}

TEST(BattleRandom, KnownOutputs)
{
    BattleRandom one;
    one.setSeed(1);
    const uint32_t expected[] = {0xa88191b6u, 0xd8da22a4u, 0x51190fcbu, 0x161e2447u};
    for (uint32_t value : expected) {
        EXPECT_EQ(one.next(), value);
    }
    BattleRandom other;
    other.setSeed(12345);
    EXPECT_EQ(other.next(), 0xcb0c8986u);
    EXPECT_EQ(other.next(), 0x7013cbc6u);
    EXPECT_EQ(other.next(), 0x53c8e0d3u);
    EXPECT_EQ(other.getIndexI(), 10); // wrapped from -1
    EXPECT_EQ(other.getIndexJ(), 6);
    EXPECT_EQ(BattleRandom().next(), 0x63006407u);
}

TEST(BattleRandom, BoundedDraws)
{
    struct Case {
        int32_t n;
        uint32_t raw;
        uint32_t expected;
    };
    // Apart from n = 0, the result is raw modulo n read as unsigned. For -7 the divisor 0xFFFFFFF9
    // is larger than the raw draw 0xFFFFFFF0, so the draw comes back whole.
    const Case cases[] = {
        {0, 0xDEADBEEFu, 0xDEADBEEFu},               // raw draw
        {1, 0xDEADBEEFu, 0u},                        // always 0
        {1000, 123456789u, 789u},
        {-1, 0xFFFFFFFFu, 0u},                       // n taken as 0xFFFFFFFF
        {-7, 0xFFFFFFF0u, 0xFFFFFFF0u % 0xFFFFFFF9u},
        {INT32_MIN, 0x80000005u, 5u},
    };
    for (const Case& c : cases) {
        BattleRandom random = generatorDrawing(c.raw);
        EXPECT_EQ(random.rand(c.n), c.expected) << c.n;
        // Exactly one draw whatever n is.
        EXPECT_EQ(random.getIndexI(), 10) << c.n;
    }
}

TEST(BattleRandom, FractionIsClosedAtOne)
{
    struct Case {
        uint32_t raw;
        float expected;
    };
    // The top 128 raw values, from 0xFFFFFF80 up, give exactly 1.0, so a caller who scales the
    // fraction to an index must allow for the upper end.
    const Case cases[] = {
        {0u, 0.0f},
        {0x80000000u, 0.5f},
        {0xFFFFFF7Fu, 0.99999994f}, // rounds down to 2^32 - 256
        {0xFFFFFF80u, 1.0f},        // ties to even: 2^32
        {0xFFFFFFFFu, 1.0f},
    };
    for (const Case& c : cases) {
        BattleRandom random = generatorDrawing(c.raw);
        EXPECT_EQ(floatBits(random.randFloat()), floatBits(c.expected)) << std::hex << c.raw;
    }
}

TEST(BattleRandom, StateRoundTripContinuesTheSequence)
{
    BattleRandom writer;
    writer.setSeed(777);
    // Nine seeding draws and these 13 make 22, two full turns of the table, so i is back at 0 and
    // j at 7.
    for (int k = 0; k < 13; ++k) {
        writer.next();
    }
    uint8_t state[BattleRandom::STATE_SIZE];
    writer.writeState(state);
    // i first, big-endian.
    EXPECT_EQ(state[0], 0);
    EXPECT_EQ(state[1], 0);
    EXPECT_EQ(state[2], 0);
    EXPECT_EQ(state[3], static_cast<uint8_t>(writer.getIndexI()));
    EXPECT_EQ(state[7], static_cast<uint8_t>(writer.getIndexJ()));
    // Words start at byte 8 with the high byte first; word 10 fills bytes 48-51, so byte 51 is its
    // low byte.
    EXPECT_EQ(state[8], static_cast<uint8_t>(writer.getStateWord(0) >> 24));
    EXPECT_EQ(state[51], static_cast<uint8_t>(writer.getStateWord(10)));

    BattleRandom reader;
    ASSERT_TRUE(reader.readState(state));
    EXPECT_TRUE(reader == writer);
    for (int k = 0; k < 100; ++k) {
        ASSERT_EQ(reader.next(), writer.next()) << k;
    }
}

TEST(BattleRandom, StateWithIndexOutsideTheTableIsRefused)
{
    // 11 is the first index past the table. The two large values are negative as int32_t, so an
    // upper bound check on a signed index would let them in.
    const uint32_t bad[][2] = {{11, 7}, {0, 11}, {0xFFFFFFFFu, 7}, {0, 0x80000000u}};
    for (const auto& indices : bad) {
        uint8_t state[BattleRandom::STATE_SIZE] = {};
        kvtest::putWord(state, indices[0]);
        kvtest::putWord(state + 4, indices[1]);
        BattleRandom random;
        // A seeded state differs from the default one and from the zeros in the buffer, so a reset
        // or a partial load would show.
        random.setSeed(99);
        const BattleRandom before = random;
        EXPECT_FALSE(random.readState(state)) << indices[0] << " " << indices[1];
        EXPECT_TRUE(random == before);
    }
}

TEST(BattleRandom, CopyCopiesThePosition)
{
    BattleRandom a;
    a.setSeed(5);
    a.next();
    BattleRandom b = a;
    // If the copy shared its table or indices with a, the draw from a would advance b as well and
    // the values would differ.
    EXPECT_EQ(a.next(), b.next());
    EXPECT_EQ(a.rand(17), b.rand(17));
}

// 100 seeds x 10000 mixed draws, FNV-1a over every result.
TEST(BattleRandomDigest, LongMixedSequence)
{
    Fnv1a32 hash;
    auto add = [&hash](uint32_t value) { hash.addInt32(static_cast<int32_t>(value)); };
    for (uint32_t seed = 0; seed < 100; ++seed) {
        BattleRandom random;
        // The product wraps modulo 2^32, and the odd multiplier keeps the 100 seeds distinct. Seed
        // 0 stays 0, so the run includes the zero seed case.
        random.setSeed(seed * 2654435761u);
        for (int k = 0; k < 10000; ++k) {
            switch (k % 4) {
            case 0:
                add(random.next());
                break;
            case 1:
                add(random.rand(1000));
                break;
            case 2:
                add(random.rand(-7));
                break;
            default:
                add(floatBits(random.randFloat()));
                break;
            }
        }
    }
    // The digest depends on the seeds, the mix of calls and their order, so an edit to the loops
    // changes it just as a change in the generator does.
    EXPECT_EQ(hash.value(), 0x07b31049u);
}
