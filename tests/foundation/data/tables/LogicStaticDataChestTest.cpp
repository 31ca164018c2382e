/*
 * Checks the arithmetic on chests: card counts, guaranteed rarities, gold, chances, unlock times
 * and the cost of skipping them. The fixture loads settings whose numbers are simple functions of
 * arena and chest type, so each expected value can be worked out by hand. The first tests pass
 * plain numbers to LogicStaticData, and the last passes a FakeChest, from which the same
 * calculations read type, level, boost and state. Integer division, clamping and indexes out of
 * range are the main cases.
 */
#include "support/StaticDataFixture.h"

#include <gtest/gtest.h>

#include <climits>

using namespace statictest;

namespace {

class StaticDataChests : public ::testing::Test {
protected:
    void SetUp() override
    {
        Json::Value settings = minimalSettings();
        for (int a = 0; a < 22; ++a) {
            Json::Value arena = parse(R"({"Name": "a", "RewardExp": 0, "ChestPriceMul": 0, "DonateRequestSize": 0,
                "DonateCountCommon": 0, "DonateCountRare": 0, "DonateDailyLimit": 0, "ChestRewardMul": 0,
                "BattleRewardGold": 0, "MatchMinTrophyDelta": 0, "MatchMaxTrophyDelta": 0, "MatchMaxSeconds": 0})");
            arena["NeededPoints"] = 100 * a;
            for (int t = 0; t < 19; ++t) {
                // Arena 0 gives 7 cards for each type. Elsewhere the count is 100 times the arena
                // plus the type, so a wrong index of either kind shows in the result: 203 is arena
                // 2, type 3.
                arena["CardCountPerLevelChest"].append(a == 0 ? 7 : 100 * a + t);
            }
            settings["Meta"]["ArenaLevels"].append(arena);
        }
        // Chest type t: rare chance in the table below, golds per card t and 2t.
        const int rare[5] = {0, 0, -1, 3, INT_MIN};
        const int epic[5] = {0, 0, 0, -1, 5};
        for (int t = 0; t < 5; ++t) {
            Json::Value chest = parse(R"({"Name": "c", "RandomSpells": 0, "MinGems": 1, "MaxGems": 2, "GemChance": 3,
                "DifferentSpellCount": 0, "DifferentSpellCountMaxEpic": 0})");
            // The Id differs from the position in the array. The tests ask by position 0 to 4, so
            // a lookup by Id would fail them.
            chest["Id"] = 50 + t;
            chest["LegendaryChance"] = t == 4 ? 100 : 0;
            chest["EpicChance"] = epic[t];
            chest["RareChance"] = rare[t];
            chest["CommonChance"] = 2;
            chest["MinGoldPerCard"] = t;
            chest["MaxGoldPerCard"] = 2 * t;
            settings["Meta"]["Chests"].append(chest);
        }
        // 8 commons and 2 legendaries at level 0, one more legendary at level 5, one rare at 1.
        for (int i = 0; i < 8; ++i) {
            settings["Units"].append(unit(0, 0));
        }
        settings["Units"].append(unit(3, 0));
        settings["Units"].append(unit(3, 0));
        settings["Units"].append(unit(3, 5));
        settings["Units"].append(unit(1, 1));
        // A failed assertion in SetUp makes the test framework skip the test body, so no test runs
        // on missing tables.
        ASSERT_TRUE(loadSettings(settings)) << LogicStaticData::getLoadError();
    }
    void TearDown() override { LogicStaticData::unload(); }
};

// The accessors the calculations read of a chest of the home logic.
struct FakeChest {
    int32_t type = 1;
    int32_t level = 0;
    int32_t boost = 0;
    int32_t crowns = 0;
    int32_t survivalGold = 0;
    bool survival = false;
    bool ranked = false;
    bool unlocking = false;
    bool unlocked = false;
    bool reported = false;
    int32_t remaining = 0;

    int32_t getType() const { return type; }
    int32_t getLevel() const { return level; }
    int32_t getBoost() const { return boost; }
    int32_t getCrownCount() const { return crowns; }
    // The calculations take the gold of a survival chest from this accessor; the last test expects
    // its 77 as both the least and the most gold.
    int32_t getSurvivalGroup() const { return survivalGold; }
    bool isSurvival() const { return survival; }
    bool hasRank() const { return ranked; }
    bool isUnlocking() const { return unlocking; }
    bool isUnlocked() const { return unlocked; }
    bool isReported() const { return reported; }
    int32_t getRemainingUnlockSeconds() const { return remaining; }
    // The unlock time depends on the type and boost set in the test; the first argument stays at
    // 1.
    int32_t getUnlockSeconds() const { return LogicStaticData::getChestUnlockSeconds(1, type, boost); }
};

} // namespace

TEST_F(StaticDataChests, CardCounts)
{
    struct Case {
        int32_t type, arena, boost, cards;
    };
    // Columns are type, arena, boost and expected cards. Type 0 has its own counts for arenas 0 to
    // 4 and gives 0 outside them, while the other types clamp the arena. The boost is a percentage
    // added on top and rounded down, and a negative one is ignored: type 18 in arena 21 has 2118
    // cards, doubled by a boost of 100 to 4236.
    const Case cases[] = {
        {0, 0, 0, 3}, {0, 3, 0, 3}, {0, 4, 50, 4}, {0, 5, 0, 0}, {0, -1, 0, 0},   // type 0: fixed, no boost
        {1, 0, 0, 7}, {1, 0, 50, 10}, {1, 0, 1, 7}, {1, 0, -20, 7},              // 7 x 150 / 100 = 10
        {3, 2, 0, 203}, {3, 30, 0, 2103}, {3, -3, 0, 7}, {18, 21, 100, 4236},     // arena clamped to 0..21
        {19, 2, 0, 0}, {-1, 2, 0, 0},                                             // no such type
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogicStaticData::getChestCardCount(c.type, c.arena, c.boost), c.cards)
            << c.type << "/" << c.arena << "/" << c.boost;
    }
}

TEST_F(StaticDataChests, GuaranteedCardsAndGold)
{
    EXPECT_EQ(LogicStaticData::getChestRareCount(1, 10), 0);    // chance 0
    EXPECT_EQ(LogicStaticData::getChestRareCount(2, 10), -10);  // chance -1: minus the cards
    // The guaranteed count is the cards divided by the chance, rounded toward zero: 10 / 3 gives
    // 3, and 11 / 5 below gives 2.
    EXPECT_EQ(LogicStaticData::getChestRareCount(3, 10), 3);
    EXPECT_EQ(LogicStaticData::getChestRareCount(4, 10), 0);
    // INT_MIN / -1 does not fit in 32 bits and is undefined in C++, so the result has to be the
    // wrapped value.
    EXPECT_EQ(LogicStaticData::getChestEpicCount(3, INT_MIN), INT_MIN); // wraps, no trap
    EXPECT_EQ(LogicStaticData::getChestEpicCount(4, 11), 2);
    EXPECT_EQ(LogicStaticData::getChestRareCount(25, 10), 0);
    EXPECT_TRUE(LogicStaticData::hasChestLegendaryChance(4));
    EXPECT_FALSE(LogicStaticData::hasChestLegendaryChance(3));

    // Gold is the amount per card times the cards: type 3 has 3 to 6 per card, so ten cards give
    // 30 to 60.
    EXPECT_EQ(LogicStaticData::getChestMinGold(3, 0, 10), 30);
    EXPECT_EQ(LogicStaticData::getChestMaxGold(3, 0, 10), 60);
    for (int32_t arena = -1; arena <= 5; ++arena) {
        // Starts at arena -1, hence the index shifted by one. Type 0 has a fixed amount for arenas
        // 0 to 4 and nothing outside, and the 99 cards passed below do not change it.
        const int32_t expected[] = {0, 15, 14, 13, 15, 14, 0};
        EXPECT_EQ(LogicStaticData::getChestTypeZeroGold(arena), expected[arena + 1]);
        EXPECT_EQ(LogicStaticData::getChestMinGold(0, arena, 99), expected[arena + 1]);
        EXPECT_EQ(LogicStaticData::getChestMaxGold(0, arena, 99), expected[arena + 1]);
    }
    EXPECT_EQ(LogicStaticData::getChestMinGems(2), 1);
    EXPECT_EQ(LogicStaticData::getChestMaxGems(2), 2);
    EXPECT_EQ(LogicStaticData::getChestGemChance(2), 3);
    EXPECT_EQ(LogicStaticData::getChestChanceAdjustSwitch(), 0);
}

TEST_F(StaticDataChests, RarityChances)
{
    EXPECT_EQ(LogicStaticData::getChestRarityChance(4, 0, 0), 2);
    EXPECT_EQ(LogicStaticData::getChestRarityChance(4, 0, 1), 0);   // no rare before level 1
    EXPECT_EQ(LogicStaticData::getChestRarityChance(3, 1, 1), 3);
    // Type 4 has an epic chance of 5, but without an epic unit in the settings the chance drops to
    // 0.
    EXPECT_EQ(LogicStaticData::getChestRarityChance(4, 0, 2), 0);   // no epic at all
    // The legendary chance is scaled by the commons per legendary available at that level. The
    // third legendary opens at level 5, which lowers the result from 400 to 266, rounded down.
    EXPECT_EQ(LogicStaticData::getChestRarityChance(4, 0, 3), 400); // 100 x 8 / 2
    EXPECT_EQ(LogicStaticData::getChestRarityChance(4, 5, 3), 266); // 100 x 8 / 3
    EXPECT_EQ(LogicStaticData::getChestRarityChance(4, 0, 4), 0);
    EXPECT_EQ(LogicStaticData::getChestRarityChance(19, 0, 0), 0);
    EXPECT_EQ(LogicStaticData::getChestRarityChance(-1, 0, 0), 0);
}

TEST_F(StaticDataChests, TimeSkipCosts)
{
    // Each started block of 720 seconds costs one: 720 costs 1, 721 already 2, and a day of 86400
    // costs 120. Zero or negative time is free.
    const int32_t cases[][2] = {{-5, 0}, {0, 0}, {1, 1}, {720, 1}, {721, 2}, {3600, 5}, {86400, 120}};
    for (const auto& c : cases) {
        EXPECT_EQ(LogicStaticData::getTimeSkipCost(c[0]), c[1]) << c[0];
    }
    EXPECT_EQ(LogicStaticData::getChestUnlockSeconds(1, 0, 0), 5);
    EXPECT_EQ(LogicStaticData::getChestUnlockSeconds(1, 3, 3100), 172800);
    EXPECT_EQ(LogicStaticData::getChestUnlockSeconds(1, 3, 299), 10800);
    EXPECT_EQ(LogicStaticData::getChestUnlockSeconds(1, 4, 700), 129600);
    EXPECT_EQ(LogicStaticData::getChestUnlockSeconds(1, 6, 300), 129600);
    EXPECT_EQ(LogicStaticData::getChestUnlockSeconds(1, 7, 300), 518400);
    // Type and boost stay the same in these four calls, so the difference comes from the first
    // argument alone.
    EXPECT_EQ(LogicStaticData::getChestUnlockSeconds(1, 9, 0), 43200);
    EXPECT_EQ(LogicStaticData::getChestUnlockSeconds(2, 9, 0), 14400);
    EXPECT_EQ(LogicStaticData::getChestUnlockSeconds(3, 9, 0), 86400);
    EXPECT_EQ(LogicStaticData::getChestUnlockSeconds(0, 9, 0), 600);
}

TEST_F(StaticDataChests, CalculationsOnAChest)
{
    FakeChest chest;
    chest.type = 3;
    chest.level = 2;
    chest.boost = 50;
    chest.crowns = 9;
    // Type 3 at level 2 has 203 cards, and 203 x 150 / 100 rounds down to 304. Gold follows from
    // that count: 304 x 3 = 912 and 304 x 6 = 1824.
    EXPECT_EQ(LogicStaticData::getChestCardCountOf(chest), 304);
    EXPECT_EQ(LogicStaticData::getChestMinGoldOf(chest), 912);
    EXPECT_EQ(LogicStaticData::getChestMaxGoldOf(chest), 1824);
    // A ranked chest keeps its own card count, but its gold follows the computed one.
    chest.ranked = true;
    EXPECT_EQ(LogicStaticData::getChestCardCountOf(chest), 9);
    EXPECT_EQ(LogicStaticData::getChestMinGoldOf(chest), 912);
    chest.ranked = false;
    chest.survival = true;
    chest.survivalGold = 77;
    // A survival chest, like a ranked one, takes its card count from getCrownCount, but its gold
    // is a fixed amount that ignores the cards.
    EXPECT_EQ(LogicStaticData::getChestCardCountOf(chest), 9);
    EXPECT_EQ(LogicStaticData::getChestMinGoldOf(chest), 77);
    EXPECT_EQ(LogicStaticData::getChestMaxGoldOf(chest), 77);

    // Skip cost: the full unlock time until the chest has started, then what remains.
    FakeChest waiting;
    waiting.type = 3;
    waiting.remaining = 100;
    EXPECT_EQ(LogicStaticData::getChestSkipCost(&waiting), 15);   // 10800 s
    waiting.unlocking = true;
    EXPECT_EQ(LogicStaticData::getChestSkipCost(&waiting), 1);
    waiting.unlocking = false;
    waiting.reported = true;
    EXPECT_EQ(LogicStaticData::getChestSkipCost(&waiting), 1);
    waiting.reported = false;
    waiting.unlocked = true;
    waiting.remaining = 0;
    EXPECT_EQ(LogicStaticData::getChestSkipCost(&waiting), 0);
    waiting.type = 0;
    waiting.unlocked = false;
    // Type 0 is free to skip even before it starts, although its unlock time of 5 seconds would
    // otherwise cost 1.
    EXPECT_EQ(LogicStaticData::getChestSkipCost(&waiting), 0);
    // A null chest costs nothing. The cast is needed because a bare nullptr does not tell the call
    // which chest type is meant.
    EXPECT_EQ(LogicStaticData::getChestSkipCost(static_cast<const FakeChest*>(nullptr)), 0);
}
