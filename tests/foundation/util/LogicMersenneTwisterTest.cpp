/*
 * Known output pins the random generator, so that a seed keeps giving the same sequence. The tests
 * compare the first values per seed, restart a used generator, cross the point where the 624-word
 * state is regenerated, and hash a long run of bounded draws. Each draw advances the generator's
 * state, so the order and number of calls matter throughout.
 */
#include "foundation/util/LogicMersenneTwister.h"
#include "foundation/util/Fnv1a.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The generator is taken by reference, so the values drawn here are used up for the caller as
// well.
std::vector<int32_t> firstValues(LogicMersenneTwister& generator, int count)
{
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(generator.nextInt());
    }
    return values;
}

} // namespace

TEST(LogicMersenneTwister, FirstValuesPerSeed)
{
    struct Case {
        int32_t seed;
        std::vector<int32_t> values;
    };
    const Case cases[] = {
        {324876476, {229986253, 663204973, 208508040, 1622861040, 1739247627}},
        {0, {543814144, 1355712299, 1402632984, 793236374, 282969178}},
        {1, {1484936353, 1416799296, 1441238608, 45355610, 1731527522}},
        {-1, {2087590654, 1355712299, 1402632984, 793236374, 282969178}},
        {5489, {1192387290, 1343508853, 486589482, 1934480316, 226282887}},
    };
    for (const Case& c : cases) {
        LogicMersenneTwister generator(c.seed);
        EXPECT_EQ(firstValues(generator, 5), c.values) << c.seed;
    }
}

TEST(LogicMersenneTwister, DefaultSeedAndReseeding)
{
    LogicMersenneTwister byDefault;
    LogicMersenneTwister seeded(324876476);
    // 700 draws go beyond one block of 624, so the regenerated state is compared too.
    EXPECT_EQ(firstValues(byDefault, 700), firstValues(seeded, 700));

    LogicMersenneTwister reseeded(99);
    firstValues(reseeded, 10);
    // Ten values are already used, so setSeed must reset the position as well as the state.
    reseeded.setSeed(5489);
    LogicMersenneTwister fresh(5489);
    EXPECT_EQ(firstValues(reseeded, 700), firstValues(fresh, 700));
}

TEST(LogicMersenneTwister, RegeneratesAfter624Values)
{
    LogicMersenneTwister generator(42);
    std::vector<int32_t> values = firstValues(generator, 627);
    // 627 draws are one full block plus three. values[623] is the last of the first block and
    // values[624] the first after regeneration.
    EXPECT_EQ(generator.getIndex(), 3);
    EXPECT_EQ(values[623], 1812845239);
    EXPECT_EQ(values[624], 1082864921);
    EXPECT_EQ(values[625], 1618055813);
    EXPECT_EQ(values[626], 2068037182);
}

TEST(LogicMersenneTwister, RandOfNothingDrawsNothing)
{
    LogicMersenneTwister generator(3);
    EXPECT_EQ(generator.rand(0), 0);
    EXPECT_EQ(generator.rand(-5), 0);
    EXPECT_EQ(generator.getIndex(), 0);
    LogicMersenneTwister reference(3);
    // An equal first value proves that the two refused calls above used nothing from the sequence.
    EXPECT_EQ(generator.nextInt(), reference.nextInt());

    generator.clear();
    EXPECT_EQ(generator.getIndex(), 0);
    // A zeroed state stays zero through regeneration.
    EXPECT_EQ(generator.nextInt(), 0);
}

TEST(LogicMersenneTwister, RandDigest)
{
    LogicMersenneTwister generator(7);
    Fnv1a32 hash;
    for (int32_t i = 0; i < 5000; ++i) {
        // The bound grows with each draw, from 1000 to 5999, and is itself never returned.
        const int32_t value = generator.rand(1000 + i);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 1000 + i);
        hash.addInt32(value);
    }
    // The hash depends on order, so a skipped or extra draw changes it even if every value stays
    // in range.
    EXPECT_EQ(hash.value(), 0xeed6d5bfu);
}
