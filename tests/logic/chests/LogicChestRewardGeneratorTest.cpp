/*
 * Checks that opening a chest turns a chest type, an arena or level and a seed into the same cards
 * and gold each time. The fixture holds a home, a clock with a constant minute and one lazily
 * built generator; `open` makes a chest, passes it on and returns the bundle, and `own` puts cards
 * on the home first where a test depends on the collection. Most tests look at one rule: fixed
 * tutorial contents, the number and pick of rares, new epics, special chests, merging of stacks.
 * The last one hashes the encoded bundles of a whole grid of chests, so a change in draws, order
 * or encoding shows up even where no single rule covers it.
 */
#include "support/HomeFixture.h"

#include "foundation/util/Fnv1a.h"
#include "foundation/util/LogicMersenneTwister.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellSet.h"
#include "logic/chests/LogicChest.h"
#include "logic/chests/LogicChestRewardGenerator.h"
#include "logic/time/LogicMinuteClock.h"
#include "codec/ByteStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// A constant minute makes the time stamped on reward cards predictable: the tutorial test expects
// exactly 4242 on each card.
class FixedMinuteClock final : public LogicMinuteClock {
public:
    int32_t getCurrentMinute() const override { return 4242; }
};

using Stacks = std::vector<std::pair<int32_t, int32_t>>; // (unit, count)

// Flattens a bundle into comparable pairs in list order. A bundle without a card list gives an
// empty vector, just as an empty list would, so callers can't tell the two apart here.
Stacks stacksOf(const LogicRewardBundle& bundle)
{
    Stacks stacks;
    if (bundle.getSpells() != nullptr) {
        for (const LogicSpell* spell : *bundle.getSpells()) {
            stacks.emplace_back(spell->getDataId(), spell->getCount());
        }
    }
    return stacks;
}

class LogicChestRewardGeneratorTest : public hometest::HomeTest {
protected:
    // Puts a single copy of a card on the home, which changes what later chests may give. A failed
    // `ASSERT_TRUE` returns from this helper only, and the calling test runs on, so tests that
    // rely on the card check the collection themselves.
    void own(int32_t dataId)
    {
        LogicSpell* spell = new LogicSpell();
        spell->setDataId(dataId);
        spell->setCount(1);
        ASSERT_TRUE(home->getSpellCollection()->addSpell(spell));
    }
    // With `rankedCards` left at -1 the chest stays unranked. Zero or more gives it rank 1 and
    // passes the number as crown count, which the generator then uses as the number of cards. The
    // caller owns the bundle.
    std::unique_ptr<LogicRewardBundle> open(int32_t type, int32_t level, int32_t seed, int32_t rankedCards = -1)
    {
        LogicChest chest(1, type, level);
        if (rankedCards >= 0) {
            chest.setRank(1);
            chest.setCrownCount(rankedCards);
        }
        return std::unique_ptr<LogicRewardBundle>(generator().generateRewards(chest, seed, *home));
    }
    // Built on first use and then shared by all calls of one test. `clock` is declared before
    // `m_generator`, so it is destroyed after it; keep that order, since the generator is
    // constructed from the clock.
    const LogicChestRewardGenerator& generator()
    {
        if (!m_generator) {
            m_generator = std::make_unique<LogicChestRewardGenerator>(clock);
        }
        return *m_generator;
    }

    FixedMinuteClock clock;

private:
    std::unique_ptr<LogicChestRewardGenerator> m_generator;
};

TEST_F(LogicChestRewardGeneratorTest, RaritiesRunFromLeastToMostLikely)
{
    // Position i in the order holds rarity index 3 - i, so position 0 is index 3 and position 3 is
    // index 0.
    const int32_t expected[] = {3, 2, 1, 0};
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_NE(generator().getRarityInOrder(i), nullptr);
        EXPECT_EQ(generator().getRarityInOrder(i)->m_index, expected[i]);
    }
}

TEST_F(LogicChestRewardGeneratorTest, TutorialChestsHoldTheirFixedCardsForAnySeed)
{
    struct Case {
        int32_t level;
        Stacks stacks;
        int32_t gold;
    };
    // Each stack is {unit, count} and the order counts, because the vectors are compared element
    // by element. Level 0, for example, gives two of unit 19, then one of unit 7, and 15 gold.
    // Level 5 is past the fixed sets and gives neither cards nor gold.
    const Case cases[] = {
        {0, {{19, 2}, {7, 1}}, 15},
        {1, {{23, 2}, {1, 1}}, 14},
        {2, {{23, 1}, {19, 1}, {10, 1}}, 13},
        {3, {{19, 2}, {56, 1}, {1, 1}}, 15},
        {4, {{44, 1}, {23, 1}, {10, 1}}, 14},
        {5, {}, 0},
    };
    for (const Case& c : cases) {
        for (int32_t seed : {0, 1, 99, 268435454}) {
            SCOPED_TRACE(testing::Message() << "level " << c.level << " seed " << seed);
            const auto bundle = open(0, c.level, seed);
            EXPECT_EQ(stacksOf(*bundle), c.stacks);
            EXPECT_EQ(bundle->getGold(), c.gold);
            EXPECT_EQ(bundle->getDiamonds(), 0);
            EXPECT_EQ(bundle->getScroll(), -1);
            if (bundle->getSpells() != nullptr) {
                for (const LogicSpell* spell : *bundle->getSpells()) {
                    EXPECT_EQ(spell->getLevel(), 0);
                    EXPECT_EQ(spell->getTime(), 4242);
                }
            }
        }
    }
}

// Chest type 1 has "RareChance" 10 and no epic or legendary chance: ten cards
// give 10 / 10 = 1 rare; the remainder draw rand(10) < 0 can never hit but is
// made, so the rare card is the set's pick with the second word.
TEST_F(LogicChestRewardGeneratorTest, TenCardsWithRareChanceTenGiveOneRareAfterTheRemainderDraw)
{
    const int32_t arena = 5;
    const std::unique_ptr<LogicSpellSet> set(LogicSpellSet::create(arena));
    const LogicArrayList<int32_t>& rares = set->getSpells(1);
    // With a single rare in the set, any draw would pick it and the test would prove nothing about
    // the draw order.
    ASSERT_GT(rares.size(), 1);
    for (int32_t seed : {3, 17, 2024, 777777}) {
        SCOPED_TRACE(seed);
        // Replays the draws the generator should make: one word is thrown away for the remainder,
        // the next picks the index in the rare list. A draw added or dropped before the pick would
        // shift this sequence and change the expected unit.
        LogicMersenneTwister expected(seed);
        expected.rand(10);
        const int32_t rare = rares.get(expected.rand(rares.size()));

        // A second twister with the same seed, so that working out the expected unit does not
        // advance the one handed to the generator.
        LogicMersenneTwister random(seed);
        std::unique_ptr<LogicChestRewardGenerator::SpellList> cards(generator().generateSpells(1, arena, random, *home, 10));
        int32_t rareCards = 0;
        int32_t commonCards = 0;
        int32_t rareUnit = -1;
        for (LogicSpell* spell : *cards) {
            const int32_t rarity = LogicStaticData::getUnitRarity(spell->getDataId());
            (rarity == 1 ? rareCards : commonCards) += spell->getCount();
            rareUnit = rarity == 1 ? spell->getDataId() : rareUnit;
            EXPECT_TRUE(rarity == 0 || rarity == 1);
            // The caller has to free the cards; the `unique_ptr` frees only the list. Reading
            // `cards->size()` after the loop is still fine because the pointers are not followed
            // again.
            delete spell;
        }
        EXPECT_EQ(rareCards, 1);
        EXPECT_EQ(commonCards, 9);
        EXPECT_EQ(rareUnit, rare);
        // "DifferentSpellCount" 3: the commons were merged into two stacks.
        EXPECT_LE(cards->size(), 3u);
    }
}

TEST_F(LogicChestRewardGeneratorTest, OwningOneEpicGivesExactlyOneNewEpic)
{
    own(5);
    own(0);
    // Guards the setup: of units 5 and 0, only 5 counts as an epic, so the chests below have
    // exactly one owned epic to avoid.
    ASSERT_EQ(home->getSpellCountByRarity(2), 1);
    for (int32_t type : {2, 4, 11}) {
        for (int32_t seed : {1, 2, 3, 4, 5, 6}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " seed " << seed);
            const auto bundle = open(type, 3, seed);
            int32_t epics = 0;
            for (const auto& [unit, count] : stacksOf(*bundle)) {
                if (LogicStaticData::getUnitRarity(unit) == 2) {
                    // Adds card counts, not stacks, so a single stack of two epics would fail the
                    // check below as well.
                    epics += count;
                    EXPECT_NE(unit, 5);
                }
            }
            EXPECT_EQ(epics, 1);
        }
    }
}

TEST_F(LogicChestRewardGeneratorTest, RankedAndSurvivalChestsTakeTheirOwnCardCountAndGold)
{
    const auto ranked = open(3, 4, 11, 7);
    int32_t cards = 0;
    for (const auto& stack : stacksOf(*ranked)) {
        cards += stack.second;
    }
    EXPECT_EQ(cards, 7);
    // The gold still follows the type's count at the arena, not the chest's.
    const int32_t typeCards = LogicStaticData::getChestCardCount(3, 4, 0);
    // Gold per card runs from 5 up to but not including 10. If the type's count were 20, the gold
    // would have to lie from 100 to 199, whatever the chest's own 7 cards say.
    EXPECT_GE(ranked->getGold(), typeCards * 5);
    EXPECT_LT(ranked->getGold(), typeCards * 10);

    LogicChest survival(1, 3, 4);
    survival.setSurvival(true, 321);
    survival.setCrownCount(2);
    const std::unique_ptr<LogicRewardBundle> bundle(generator().generateRewards(survival, 5, *home));
    // The gold set on the survival chest comes out unchanged, independent of the seed and of the
    // two crowns.
    EXPECT_EQ(bundle->getGold(), 321);
}

TEST_F(LogicChestRewardGeneratorTest, LimitMergesStacksOfOneRarityAndKeepsTheCards)
{
    LogicChestRewardGenerator::SpellList list;
    for (int32_t unit : {0, 1, 16, 17, 32}) {
        LogicSpell* spell = new LogicSpell();
        spell->setDataId(unit);
        // The five stacks hold 3 + 1 + 1 + 1 + 1 = 7 cards. After merging down to two stacks the
        // sum must still be 7; which stacks were joined is left open.
        spell->setCount(unit == 0 ? 3 : 1);
        list.push_back(spell);
    }
    LogicMersenneTwister random(9);
    LogicChestRewardGenerator::limitDifferentSpells(list, 2, random, *home);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->getCount() + list[1]->getCount(), 7);
    for (LogicSpell* spell : list) {
        delete spell;
    }

    // Mixed rarities never merge across: a common and a rare stay two.
    LogicChestRewardGenerator::SpellList mixed;
    for (int32_t unit : {0, 2}) {
        LogicSpell* spell = new LogicSpell();
        spell->setDataId(unit);
        spell->setCount(1);
        mixed.push_back(spell);
    }
    LogicChestRewardGenerator::limitDifferentSpells(mixed, 1, random, *home);
    EXPECT_EQ(mixed.size(), 2u);
    for (LogicSpell* spell : mixed) {
        delete spell;
    }
}

// Every chest type at a spread of arenas and seeds, twice on the same home
// state: equal bundles, and a pinned digest of them all.
TEST_F(LogicChestRewardGeneratorTest, RewardDigestIsPinned)
{
    own(0);
    own(2);
    own(5);
    auto digestAll = [&] {
        Fnv1a64 fnv;
        for (int32_t type = 0; type <= 19; ++type) {
            for (int32_t arena : {0, 3, 9, 21}) {
                for (int32_t seed : {1, 4321, 99999999}) {
                    // Puts the home's gem state back before each chest, so that no bundle depends
                    // on the chests opened before it and the second pass starts from the same
                    // state as the first.
                    home->setGemState(1, 0);
                    home->setGemState(2, 0);
                    const auto bundle = open(type, arena, seed);
                    ByteStream stream(64);
                    bundle->encode(stream);
                    fnv.addBytes(stream.getByteArray(), stream.getOffset());
                }
            }
        }
        return fnv.value();
    };
    const uint64_t first = digestAll();
    EXPECT_EQ(first, digestAll());
    // The hash covers 20 types, 4 arenas and 3 seeds, 240 bundles in loop order. Reordering the
    // loops, changing the owned cards or touching the encoding changes it just as a different
    // reward does, so update the number only when such a change is intended.
    EXPECT_EQ(first, 13312201096945446200ull);
}

} // namespace
