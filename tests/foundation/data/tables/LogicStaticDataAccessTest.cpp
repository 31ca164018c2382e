// The readers of the static tables against the sample rule set, and their
// defaults for indexes outside the tables and while nothing is loaded.
#include "support/StaticDataFixture.h"

#include "foundation/util/LogicIntArray.h"
#include "foundation/data/tables/LogicStaticData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace statictest;

namespace {

// Loads the sample rule set before each test and drops it afterwards. LogicStaticData is reached
// through static calls, so its tables are shared by every test in the process and must not leak
// from one to the next. A fatal failure in SetUp makes GoogleTest skip the test body, so no test
// reads tables that failed to load.
class LogicStaticDataSample : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loadSample()) << LogicStaticData::getLoadError(); }
    void TearDown() override { LogicStaticData::unload(); }
};

// Leaves the loading to the test body, for tests that need settings of their own. TearDown also
// runs after a test that has already called unload() itself, so unloading twice in a row has to
// work.
class LogicStaticDataFixture : public ::testing::Test {
protected:
    void TearDown() override { LogicStaticData::unload(); }
};

// Copies by byte length, so names outside ASCII compare as their plain UTF-8 bytes.
std::string text(const String& value)
{
    return std::string(value.c_str(), static_cast<size_t>(value.getByteLength()));
}

// Sample unit indexes of each rarity.
constexpr int32_t kCommonUnit = 0;
// These are positions in the sample's unit table and not rarity values: unit 15, for example, has
// rarity 3. Reordering the sample units breaks the tests that use them.
constexpr int32_t kRareUnit = 2;
constexpr int32_t kEpicUnit = 5;
constexpr int32_t kLegendaryUnit = 15;

} // namespace

// Uses no fixture and loads nothing, so these values have to be available without any table.
TEST(LogicStaticDataConstants, HaveTheirValues)
{
    // Checked by the compiler, which also requires getInvalidId() to stay usable in constant
    // expressions.
    static_assert(LogicStaticData::getInvalidId() == -1);
    EXPECT_EQ(LogicStaticData::getCommonRarity(), 0);
    EXPECT_EQ(LogicStaticData::getRareRarity(), 1);
    EXPECT_EQ(LogicStaticData::getEpicRarity(), 2);
    EXPECT_EQ(LogicStaticData::getLegendaryRarity(), 3);
    EXPECT_EQ(LogicStaticData::getGoldCurrencyType(), 0);
    EXPECT_EQ(LogicStaticData::getDiamondCurrencyType(), 3);
    EXPECT_EQ(LogicStaticData::getDailyWinRewardLimit(), 50);
    EXPECT_EQ(LogicStaticData::getDailyEpicRequestCount(), 1);
    EXPECT_EQ(LogicStaticData::getDonateRequestIntervalHours(), 6);
    EXPECT_EQ(LogicStaticData::getMaxExpLevel(), 25);
    EXPECT_EQ(LogicStaticData::getDefaultExpLevel(), 1);
    EXPECT_EQ(LogicStaticData::getSpecialLevelValue(), 127);
    EXPECT_EQ(LogicStaticData::getLeagueScoreThreshold(), 3700);
    EXPECT_EQ(LogicStaticData::getTrophyFormulaScore(), 3700);
    EXPECT_EQ(LogicStaticData::getTrophyLossScaleScore(), 3700);
    EXPECT_EQ(LogicStaticData::getAllianceCreateCost(), 1000);
    EXPECT_EQ(LogicStaticData::getAllianceMailCooldownSeconds(), 10800);
    EXPECT_TRUE(LogicStaticData::isChestBoostEnabled());
    EXPECT_EQ(LogicStaticData::getShopSpellStackCount(), 3);
    EXPECT_EQ(LogicStaticData::getGemChanceLevelCount(), 25);
}

TEST_F(LogicStaticDataSample, GlobalsReadTheirKeys)
{
    // The getters run while this list is built, after SetUp has loaded the sample. Each pair holds
    // the value read and then the value expected.
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {LogicStaticData::getDeviceLinkCodeLength(), 12},
        {LogicStaticData::getResourceMaxPurchaseSize(), 1000000},
        {LogicStaticData::getShopDefaultSpellId(), 0},
        {LogicStaticData::getShopEpicDayEventWeekdayIndex(), 5},
        {LogicStaticData::getShopEpicDayGiftDefaultSpellId(), 5},
        {LogicStaticData::getShopLegendaryCardShopTrophyLimit(), 3000},
        {LogicStaticData::getShopLevel1AvailableAtLevel(), 0},
        {LogicStaticData::getShopLevel2AvailableAtLevel(), 3},
        {LogicStaticData::getShopLevel3AvailableAtLevel(), 6},
        {LogicStaticData::getShopLevel4AvailableAtLevel(), 9},
        {LogicStaticData::getShopCycleSlotCountLevel1(), 3},
        {LogicStaticData::getShopCycleSlotCountLevel2(), 4},
        {LogicStaticData::getShopCycleSlotCountLevel3(), 5},
        {LogicStaticData::getShopCycleSlotCountLevel4(), 6},
        {LogicStaticData::getShopCycleSlotCycleDuration(), 14},
        {LogicStaticData::getShopCycleSlotNumOfFreeGold(), 1},
        {LogicStaticData::getShopCycleSlotNumOfPayForGold(), 1},
        {LogicStaticData::getShopCycleSlotNumOfFreeGems(), 1},
        {LogicStaticData::getShopCycleSlotNumOfFreeChests(), 1},
        {LogicStaticData::getShopCycleSlotNumOfLegendaries(), 1},
        {LogicStaticData::getShopCycleLevel1FreeChestAvailableAtLevel(), 2},
        {LogicStaticData::getShopCycleLevel2FreeChestAvailableAtLevel(), 8},
        {LogicStaticData::getShopCycleLevel1FreeChestId(), 3},
        {LogicStaticData::getShopCycleLevel2FreeChestId(), 4},
        {LogicStaticData::getShopCycleLevel1FreeChestBoost(), 0},
        {LogicStaticData::getShopCycleLevel2FreeChestBoost(), 300},
        {LogicStaticData::getOfferCycleDuration(), 7},
        {LogicStaticData::getOfferCycleDeadzoneStart(), 1},
        {LogicStaticData::getOfferCycleDeadzoneEnd(), 1},
        {LogicStaticData::getOfferCycleDeadzoneStartOnRelease(), 2},
        {LogicStaticData::getOfferCycleMaxDaysBetweenOfferTypes(), 14},
        {LogicStaticData::getOfferCyclePushSameDayOfferMin(), 1},
        {LogicStaticData::getOfferCyclePushSameDayOfferMax(), 3},
        {LogicStaticData::getClanChestBonusWithClanMate(), 2},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The pairs do not carry the getter's name, so the printed index is what leads from a
        // failure back to its row in the list.
        EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
    }
    EXPECT_TRUE(LogicStaticData::isShopEpicDayEventEnabled());
    EXPECT_FALSE(LogicStaticData::isShopEpicDayEventForceEnabled());
    EXPECT_TRUE(LogicStaticData::getStarterPacksEnabled());
    EXPECT_TRUE(LogicStaticData::getSpecialOfferChestsEnabled());
    EXPECT_TRUE(LogicStaticData::getSpecialOfferPacksEnabled());

    EXPECT_EQ(LogicStaticData::getShopCycleSpellGemChance(2), 5);
    // Index 24 is the last of the 25 levels that getGemChanceLevelCount() reports. Index 25 and
    // negative ones give a chance of 0.
    EXPECT_EQ(LogicStaticData::getShopCycleSpellGemChance(24), 60);
    EXPECT_EQ(LogicStaticData::getShopCycleSpellGemChance(25), 0);
    EXPECT_EQ(LogicStaticData::getShopCycleSpellGemChance(-1), 0);
}

TEST_F(LogicStaticDataFixture, GlobalsGiveTheirDefaultsWhenAbsent)
{
    // Only the mandatory device key: every optional section is absent.
    ASSERT_TRUE(loadSettings(minimalSettings())) << LogicStaticData::getLoadError();
    // The one value here that comes from the loaded settings. The expectations after it are
    // fallbacks, and they differ by meaning: -1 for a missing spell id, 0 for a limit or cost, 1
    // for the clan mate bonus.
    EXPECT_EQ(LogicStaticData::getDeviceLinkCodeLength(), 8);
    EXPECT_EQ(LogicStaticData::getShopDefaultSpellId(), -1);
    EXPECT_EQ(LogicStaticData::getShopEpicDayGiftDefaultSpellId(), -1);
    EXPECT_EQ(LogicStaticData::getShopLegendaryCardShopTrophyLimit(), 0);
    EXPECT_EQ(LogicStaticData::getClanChestBonusWithClanMate(), 1);
    EXPECT_EQ(LogicStaticData::getResourceDiamondCost(5), 0);

    // Nothing loaded: the same defaults, no table is touched.
    LogicStaticData::unload();
    // The length falls to 0 instead of staying 8, which shows that unload() really discarded the
    // value loaded above.
    EXPECT_EQ(LogicStaticData::getDeviceLinkCodeLength(), 0);
    EXPECT_EQ(LogicStaticData::getShopDefaultSpellId(), -1);
    EXPECT_EQ(LogicStaticData::getClanChestBonusWithClanMate(), 1);
    EXPECT_EQ(LogicStaticData::findShopCycleSpellEntry(0, 0, 0), -1);
    EXPECT_EQ(LogicStaticData::getArenaNeededPoints(1), 0);
    // The two score lookups fall back differently: the first to arena 0, the second to -1 for no
    // arena.
    EXPECT_EQ(LogicStaticData::getArenaForScore(5000), 0);
    EXPECT_EQ(LogicStaticData::getArenaBelowScore(5000), -1);
    EXPECT_EQ(LogicStaticData::getUnitRarity(kRareUnit), 0);
    // The highest level is one below the number of level rows. The sample's 13 common rows give
    // 12, and no rows at all give -1.
    EXPECT_EQ(LogicStaticData::getUnitMaxLevel(kRareUnit), -1);
    EXPECT_EQ(LogicStaticData::getUnitUpgradeCost(0, kRareUnit), 0);
    EXPECT_EQ(LogicStaticData::getExpLevelNeededExp(3), 0);
    EXPECT_FALSE(LogicStaticData::isShopItemEnabled(1001));
    EXPECT_EQ(LogicStaticData::getStarterPackForArena(0), -1);
    EXPECT_EQ(LogicStaticData::getClanChestId(), -1);
    EXPECT_EQ(LogicStaticData::getClanChestLevel(5000), -1);
    EXPECT_EQ(LogicStaticData::getProgressRewardArena(0), 0);
    EXPECT_EQ(text(LogicStaticData::getRegionTID(0)), "");
    EXPECT_EQ(text(LogicStaticData::getLanguageNativeName("en")), "");
    EXPECT_EQ(LogicStaticData::getChallengeDifficulty(1, 3), -1);
    LogicIntArray ids;
    LogicStaticData::getSpecialOfferIds(ids);
    // The list is passed in empty and must come back empty, as there is no shop to collect from.
    EXPECT_EQ(ids.size(), 0);
}

TEST_F(LogicStaticDataSample, ArenaReadersAreBounded)
{
    EXPECT_EQ(LogicStaticData::getArenaNeededPoints(1), 360);
    // Arena 21 is the last row of the sample, which makes 22 the first index outside the table in
    // the loop below.
    EXPECT_EQ(LogicStaticData::getArenaNeededPoints(21), 9760);
    EXPECT_EQ(LogicStaticData::getArenaDonateRequestSize(1), 12);
    EXPECT_EQ(LogicStaticData::getArenaShopFreeGold(1), 15);
    EXPECT_EQ(LogicStaticData::getArenaShopFreeGems(0), 2);
    EXPECT_EQ(LogicStaticData::getArenaShopPaidGoldDiamondCost(1), 21);
    EXPECT_EQ(LogicStaticData::getArenaShopPaidGoldAmount(1), 250);
    EXPECT_EQ(LogicStaticData::getArenaBattleRewardGold(1), 7);
    EXPECT_EQ(LogicStaticData::getArenaDonateDailyLimit(1), 100);
    EXPECT_EQ(LogicStaticData::getArenaDonateCount(0, 0), 8);
    EXPECT_EQ(LogicStaticData::getArenaDonateCount(0, 1), 1);
    EXPECT_EQ(LogicStaticData::getArenaDonateCount(2, 2), 1);
    // The second index is bounded too: 0 to 2 have counts in the sample, while 3 and -1 give 0
    // even though the arena is valid.
    EXPECT_EQ(LogicStaticData::getArenaDonateCount(0, 3), 0);
    EXPECT_EQ(LogicStaticData::getArenaDonateCount(0, -1), 0);

    // Every arena reader, the unchecked ones included, gives 0 past the table.
    for (int32_t arena : {22, -1, 1000, INT32_MIN}) {
        // The indexes cover the first one past the end, both signs, and the extreme INT32_MIN.
        // Streaming the arena into the message tells which of them failed.
        EXPECT_EQ(LogicStaticData::getArenaNeededPoints(arena), 0) << arena;
        EXPECT_EQ(LogicStaticData::getArenaDonateRequestSize(arena), 0) << arena;
        EXPECT_EQ(LogicStaticData::getArenaShopFreeGold(arena), 0) << arena;
        EXPECT_EQ(LogicStaticData::getArenaShopFreeGems(arena), 0) << arena;
        EXPECT_EQ(LogicStaticData::getArenaShopPaidGoldDiamondCost(arena), 0) << arena;
        EXPECT_EQ(LogicStaticData::getArenaShopPaidGoldAmount(arena), 0) << arena;
        EXPECT_EQ(LogicStaticData::getArenaBattleRewardGold(arena), 0) << arena;
        EXPECT_EQ(LogicStaticData::getArenaDonateDailyLimit(arena), 0) << arena;
        // The second index stays at 0, which is valid and gives 8 for arena 0, so the zero
        // expected here can only come from the arena check.
        EXPECT_EQ(LogicStaticData::getArenaDonateCount(arena, 0), 0) << arena;
    }
}

TEST_F(LogicStaticDataSample, UnitAndRarityReaders)
{
    EXPECT_EQ(LogicStaticData::getUnitRarity(kCommonUnit), 0);
    EXPECT_EQ(LogicStaticData::getUnitRarity(kRareUnit), 1);
    EXPECT_EQ(LogicStaticData::getUnitRarity(kEpicUnit), 2);
    EXPECT_EQ(LogicStaticData::getUnitRarity(kLegendaryUnit), 3);
    // An index outside the table gives 0, the same answer as for a common unit. The result alone
    // therefore cannot tell a caller that the unit does not exist.
    EXPECT_EQ(LogicStaticData::getUnitRarity(128), 0);
    EXPECT_EQ(LogicStaticData::getUnitRarity(-1), 0);

    EXPECT_EQ(LogicStaticData::getUnitMaxLevel(kCommonUnit), 12);
    EXPECT_EQ(LogicStaticData::getUnitMaxLevel(kLegendaryUnit), 4);
    EXPECT_EQ(LogicStaticData::getUnitGoldConversionValue(kRareUnit), 50);
    EXPECT_EQ(LogicStaticData::getUnitDonateCapacity(kEpicUnit), 100);
    // A zero from the loaded data for a valid unit, not a fallback for a bad index.
    EXPECT_EQ(LogicStaticData::getUnitDonateCapacity(kLegendaryUnit), 0);
    EXPECT_EQ(LogicStaticData::getUnitDonateRewardGold(kRareUnit), 50);
    EXPECT_EQ(LogicStaticData::getUnitDonateRewardExp(kEpicUnit), 100);

    // The level comes first and the unit second. Both are plain int32_t, so swapped arguments
    // would compile without complaint.
    EXPECT_EQ(LogicStaticData::getUnitUpgradeCardCount(0, kCommonUnit), 1);
    // Level 12 is the last of the 13 common rows, so 13 just below is the first level that gives
    // 0.
    EXPECT_EQ(LogicStaticData::getUnitUpgradeCardCount(12, kCommonUnit), 2048);
    EXPECT_EQ(LogicStaticData::getUnitUpgradeCardCount(13, kCommonUnit), 0);
    EXPECT_EQ(LogicStaticData::getUnitUpgradeCardCount(-1, kCommonUnit), 0);
    EXPECT_EQ(LogicStaticData::getUnitUpgradeCost(1, kRareUnit), 200);
    // Legendary units have only 5 rows, so the last valid level is 4 here, against 12 for a common
    // unit.
    EXPECT_EQ(LogicStaticData::getUnitUpgradeCost(4, kLegendaryUnit), 125000);
    EXPECT_EQ(LogicStaticData::getUnitUpgradeCost(5, kLegendaryUnit), 0);
    // A unit outside the table reads as a common one.
    EXPECT_EQ(LogicStaticData::getUnitMaxLevel(128), 12);
    // Unit -1 is treated as common, so the result is the common price of 20 and not 0. A rare unit
    // at the same level costs 200.
    EXPECT_EQ(LogicStaticData::getUnitUpgradeCost(1, -1), 20);

    EXPECT_EQ(LogicStaticData::getRarityLevelCount(0), 13);
    EXPECT_EQ(LogicStaticData::getRarityLevelCount(3), 5);
    EXPECT_EQ(LogicStaticData::getRarityLevelCount(4), 0);
    EXPECT_EQ(LogicStaticData::getRarityLevelCount(-1), 0);
    // Level 7 is the last row of rarity 2. Level 8 and the unknown rarity 9 both give 0.
    EXPECT_EQ(LogicStaticData::getRarityUpgradeExp(2, 7), 288);
    EXPECT_EQ(LogicStaticData::getRarityUpgradeExp(2, 8), 0);
    EXPECT_EQ(LogicStaticData::getRarityUpgradeExp(9, 0), 0);

    // Compares two readers that must agree, without fixing their values. The ranges go one step
    // outside on either side, with rarities -1 to 4 and arenas -1 to 22, so 144 pairs are covered
    // and the fallbacks have to match as well.
    for (int32_t rarity = -1; rarity <= 4; ++rarity) {
        for (int32_t arena = -1; arena <= 22; ++arena) {
            EXPECT_EQ(LogicStaticData::getUnitCountForRarity(rarity, arena), LogicStaticData::getUnitCount(rarity, arena));
        }
    }
}

TEST_F(LogicStaticDataFixture, UnitWithRarityOutsideTheTableReadsAnEmptyRarity)
{
    Json::Value settings = minimalSettings();
    // The first argument is the rarity, and 7 lies outside the rarity table. The new unit is then
    // read back as unit 0.
    settings["Units"].append(unit(7, 0));
    ASSERT_TRUE(loadSettings(settings)) << LogicStaticData::getLoadError();
    EXPECT_EQ(LogicStaticData::getUnitRarity(0), 7);
    // The unit exists, so its rarity 7 is reported as stored and is not replaced by common. Its
    // rarity has no rows, which leaves a highest level of -1 and zeros for the rest.
    EXPECT_EQ(LogicStaticData::getUnitMaxLevel(0), -1);
    EXPECT_EQ(LogicStaticData::getUnitGoldConversionValue(0), 0);
    EXPECT_EQ(LogicStaticData::getUnitUpgradeCardCount(0, 0), 0);
}

TEST_F(LogicStaticDataSample, ExpLevelsStopAtTheLastRow)
{
    EXPECT_EQ(LogicStaticData::getExpLevelNeededExp(0), 40);
    EXPECT_EQ(LogicStaticData::getExpLevelNeededExp(23), 12000);
    EXPECT_EQ(LogicStaticData::getExpLevelNeededExp(24), 13000);
    // Levels past the last row, 24, repeat that row's 13000 instead of giving 0. The clamp works
    // upwards only, since -1 still gives 0.
    EXPECT_EQ(LogicStaticData::getExpLevelNeededExp(25), 13000);
    EXPECT_EQ(LogicStaticData::getExpLevelNeededExp(INT32_MAX), 13000);
    EXPECT_EQ(LogicStaticData::getExpLevelNeededExp(-1), 0);
}

TEST_F(LogicStaticDataSample, ShopItemsByGlobalId)
{
    EXPECT_TRUE(LogicStaticData::isShopItemEnabled(1001));
    EXPECT_EQ(text(LogicStaticData::getShopItemName(1001)), "Gold Pouch");
    EXPECT_EQ(text(LogicStaticData::getShopItemProductName(1016)), "gems_1");
    EXPECT_EQ(LogicStaticData::getShopItemBoost(1002), 10);
    EXPECT_EQ(LogicStaticData::getShopItemLimit(1022), 1);
    EXPECT_EQ(LogicStaticData::getShopItemTrophyLimit(1026), 400);
    EXPECT_EQ(LogicStaticData::getShopItemElementCount(1022), 3);
    EXPECT_EQ(LogicStaticData::getShopItemElementCount(1028), 1);
    // Item 1001 exists but has no elements. The missing item 9999 below gives the same 0, so a
    // count cannot show whether an item exists.
    EXPECT_EQ(LogicStaticData::getShopItemElementCount(1001), 0);

    // One shop item with the answer expected from each of the four group checks. At most one flag
    // is set in a row, so an item that slips into a second group is caught as well.
    struct Group {
        int32_t globalId;
        bool gems, starter, pack, chest;
    };
    // 1001 and 1008 exist but belong to none of the four groups, and 9999 does not exist. All
    // three must be false everywhere.
    for (const Group& g : {Group{1001, false, false, false, false}, Group{1008, false, false, false, false},
                           Group{1016, true, false, false, false}, Group{1022, false, true, false, false},
                           Group{1025, false, false, true, false}, Group{1029, false, false, false, true},
                           Group{9999, false, false, false, false}}) {
        EXPECT_EQ(LogicStaticData::isGemPackItem(g.globalId), g.gems) << g.globalId;
        EXPECT_EQ(LogicStaticData::isStarterPackItem(g.globalId), g.starter) << g.globalId;
        EXPECT_EQ(LogicStaticData::isSpecialOfferPackItem(g.globalId), g.pack) << g.globalId;
        EXPECT_EQ(LogicStaticData::isSpecialOfferChestItem(g.globalId), g.chest) << g.globalId;
    }

    // A shop item missing from the data.
    EXPECT_FALSE(LogicStaticData::isShopItemEnabled(9999));
    EXPECT_EQ(LogicStaticData::getShopItemElementCount(9999), 0);
    EXPECT_EQ(LogicStaticData::getShopItemTrophyLimit(9999), 0);
    EXPECT_EQ(LogicStaticData::getShopItemLimit(9999), 0);
    EXPECT_EQ(LogicStaticData::getShopItemBoost(9999), 0);
    EXPECT_EQ(text(LogicStaticData::getShopItemName(9999)), "");
    EXPECT_EQ(text(LogicStaticData::getShopItemProductName(9999)), "");
}

TEST_F(LogicStaticDataSample, ShopItemElementsReadThroughTheirTarget)
{
    // Expected answers for one element of one shop item. The limits stand in the element itself,
    // while value and product name are read from the item the element refers to.
    struct Case {
        int32_t globalId, element;
        int32_t kind, limitMin, limitMax, value, rarity, id, boost, forceToLevel;
        const char* product;
    };
    // In the valid rows kind 0 stands for cards, 1 for a chest, 2 for gold and 3 for gems, and -1
    // means there is no such element. A valid element without a forced level gives -1, but a
    // missing one gives 0, so the kind has to be checked before that value is used.
    const Case cases[] = {
        // Starter pack: gold, chest, gems.
        {1022, 0, 2, 1, 1, 1000, -1, 0, 0, -1, ""},
        {1022, 1, 1, 1, 1, 1, -1, 3, 0, -1, ""},
        {1022, 2, 3, 1, 1, 80, -1, 20, 0, -1, "gems_1"},
        // Value pack: gold with a boost, cards with a forced level.
        {1025, 0, 2, 1, 1, 10000, -1, 1, 10, -1, ""},
        {1025, 1, 0, 5, 20, 1, 0, 10, 0, 1, ""},
        {1025, 2, 1, 1, 1, 1, -1, 6, 0, -1, ""},
        // Past the elements, a negative index, an item without elements, a missing item.
        {1022, 3, -1, 0, 0, 0, -1, -1, 0, 0, ""},
        {1022, -1, -1, 0, 0, 0, -1, -1, 0, 0, ""},
        {1001, 0, -1, 0, 0, 0, -1, -1, 0, 0, ""},
        {9999, 0, -1, 0, 0, 0, -1, -1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Adds item and element to the message of every check in this pass, so the checks need no
        // message of their own.
        SCOPED_TRACE(testing::Message() << c.globalId << "/" << c.element);
        EXPECT_EQ(LogicStaticData::getShopItemElementKind(c.globalId, c.element), c.kind);
        EXPECT_EQ(LogicStaticData::getShopItemElementLimitMin(c.globalId, c.element), c.limitMin);
        EXPECT_EQ(LogicStaticData::getShopItemElementLimitMax(c.globalId, c.element), c.limitMax);
        EXPECT_EQ(LogicStaticData::getShopItemElementValue(c.globalId, c.element), c.value);
        EXPECT_EQ(LogicStaticData::getShopItemElementRarity(c.globalId, c.element), c.rarity);
        EXPECT_EQ(LogicStaticData::getShopItemElementId(c.globalId, c.element), c.id);
        EXPECT_EQ(LogicStaticData::getShopItemElementBoost(c.globalId, c.element), c.boost);
        EXPECT_EQ(LogicStaticData::getShopItemElementForceToLevel(c.globalId, c.element), c.forceToLevel);
        EXPECT_EQ(text(LogicStaticData::getShopItemElementProductName(c.globalId, c.element)), c.product);
    }
}

TEST_F(LogicStaticDataFixture, ShopElementKindsAndTargetsFollowTheReferredSection)
{
    // One special-offer item whose elements refer to an item of section 0, to
    // section 3 (which lacks that item), to a section outside 0..6, and a
    // fourth element that is never read.
    Json::Value settings = minimalSettings();
    // An element names its target by section number and global id together. Item 70 exists only in
    // section 0, so the same id fails to resolve through sections 3 and 9.
    settings["Shop"] = parse(R"([
        {"Type": 0, "IsSpecialOffer": 0, "Name": "g", "Items": [
            {"Enabled": 1, "Id": 7, "GlobalId": 70, "Limit": 0, "Name": "n", "NameLocalized": "l", "Arena": 0,
             "IAP": "p", "Value": 9, "Price": 0, "PriceInc": 0}]},
        {"Type": 5, "IsSpecialOffer": 1, "Name": "o", "Items": [
            {"Enabled": 1, "Id": 1, "GlobalId": 50, "Limit": 1, "Name": "n", "NameLocalized": "l", "Arena": -1,
             "IAP": "", "TrophyLimit": 0, "ValueMultiplier": 1, "Elements": [
                {"Name": "a", "ShopItemRefGroupId": 0, "ShopItemRefGlobalId": 70, "LimitMin": 0, "LimitMax": 0},
                {"Name": "b", "ShopItemRefGroupId": 3, "ShopItemRefGlobalId": 70, "LimitMin": 0, "LimitMax": 0},
                {"Name": "c", "ShopItemRefGroupId": 9, "ShopItemRefGlobalId": 70, "LimitMin": 0, "LimitMax": 0},
                {"Name": "d", "ShopItemRefGroupId": 0, "ShopItemRefGlobalId": 70, "LimitMin": 4, "LimitMax": 4}]}]}])");
    ASSERT_TRUE(loadSettings(settings)) << LogicStaticData::getLoadError();

    // The count covers all four elements in the data, although only the first three can be read. A
    // loop up to this count has to expect kind -1 for the last one.
    EXPECT_EQ(LogicStaticData::getShopItemElementCount(50), 4);
    // The kind is derived from the section and is not its number: section 0 gives kind 2.
    EXPECT_EQ(LogicStaticData::getShopItemElementKind(50, 0), 2);
    EXPECT_EQ(LogicStaticData::getShopItemElementValue(50, 0), 9);
    // Value 9 and product "p" belong to item 70, so both were read through the reference.
    EXPECT_EQ(text(LogicStaticData::getShopItemElementProductName(50, 0)), "p");
    // Section 3 has no item 70: the kind follows the section, the target is missing.
    EXPECT_EQ(LogicStaticData::getShopItemElementKind(50, 1), 3);
    EXPECT_EQ(LogicStaticData::findShopItemElementTarget(50, 1), nullptr);
    EXPECT_EQ(LogicStaticData::getShopItemElementValue(50, 1), 0);
    // Without a target the id is -1 and the value 0, even though the element still has a kind.
    EXPECT_EQ(LogicStaticData::getShopItemElementId(50, 1), -1);
    // A section outside 0..6.
    EXPECT_EQ(LogicStaticData::getShopItemElementKind(50, 2), -1);
    EXPECT_EQ(LogicStaticData::findShopItemElementTarget(50, 2), nullptr);
    // Only elements 0..2 are read.
    EXPECT_EQ(LogicStaticData::getShopItemElementKind(50, 3), -1);
    // The data gives this element a minimum of 4, so the 0 proves that the element was left unread
    // and not just that its target was missing.
    EXPECT_EQ(LogicStaticData::getShopItemElementLimitMin(50, 3), 0);
    EXPECT_EQ(LogicStaticData::findShopItemElementTarget(50, 3), nullptr);

    // Every item of the table, for every element index in and around 0..2.
    for (int32_t globalId : {50, 70, 0, -1}) {
        // Item 70 has no elements, and 0 and -1 match no item. The data refers only to sections 0
        // and 3, so a kind is either 2, 3 or the fallback -1.
        for (int32_t e = -2; e <= 5; ++e) {
            const int32_t kind = LogicStaticData::getShopItemElementKind(globalId, e);
            EXPECT_TRUE(kind == -1 || kind == 2 || kind == 3) << globalId << "/" << e;
        }
    }
}

TEST_F(LogicStaticDataSample, SpecialOffersAndStarterPacks)
{
    LogicIntArray ids;
    // The value placed here must still be first afterwards, which shows that getSpecialOfferIds
    // appends to the array and does not clear it.
    ids.add(-7);
    LogicStaticData::getSpecialOfferIds(ids);
    const std::vector<int32_t> expected = {-7, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029};
    // Has to be fatal, because the loop runs to ids.size() and uses the same index in expected.
    ASSERT_EQ(ids.size(), static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids.get(i), expected[static_cast<size_t>(i)]);
    }

    EXPECT_EQ(LogicStaticData::getStarterPackForArena(0), 1022);
    EXPECT_EQ(LogicStaticData::getStarterPackForArena(2), 1024);
    // Only arenas 0 to 2 have a starter pack in the sample. An arena without one gives -1, as does
    // a negative index.
    EXPECT_EQ(LogicStaticData::getStarterPackForArena(3), -1);
    EXPECT_EQ(LogicStaticData::getStarterPackForArena(-1), -1);
}

TEST_F(LogicStaticDataFixture, StarterPackSkipsDisabledItems)
{
    Json::Value settings = minimalSettings();
    // Both items are for arena 2 and the disabled one comes first, so a search that took the first
    // match would return 41 and not 42.
    settings["Shop"] = parse(R"([{"Type": 4, "IsSpecialOffer": 1, "Name": "s", "Items": [
        {"Enabled": 0, "Id": 1, "GlobalId": 41, "Limit": 1, "Name": "n", "NameLocalized": "l", "Arena": 2, "IAP": "",
         "TrophyLimit": 0, "ValueMultiplier": 1},
        {"Enabled": 1, "Id": 2, "GlobalId": 42, "Limit": 1, "Name": "n", "NameLocalized": "l", "Arena": 2, "IAP": "",
         "TrophyLimit": 0, "ValueMultiplier": 1}]}])");
    ASSERT_TRUE(loadSettings(settings)) << LogicStaticData::getLoadError();
    EXPECT_EQ(LogicStaticData::getStarterPackForArena(2), 42);
    EXPECT_FALSE(LogicStaticData::isShopItemEnabled(41));
    // Being switched off only removes the item from the arena lookup. It still counts as a starter
    // pack, because that answer follows the section it stands in.
    EXPECT_TRUE(LogicStaticData::isStarterPackItem(41));
}

TEST_F(LogicStaticDataSample, ProgressRewardsClanChestRegionsAndLanguages)
{
    EXPECT_EQ(LogicStaticData::getProgressRewardArena(0), 0);
    EXPECT_EQ(LogicStaticData::getProgressRewardArena(5), 0);
    // Arena 1 needs 360 points in the sample, so a reward at 400 points falls into it.
    EXPECT_EQ(LogicStaticData::getProgressRewardArena(6), 1); // 400 points
    EXPECT_EQ(LogicStaticData::getProgressRewardArena(9), 1);
    // The last reward of the sample. Index 10 gives 0, which is also the valid answer for the
    // early rewards, so the result does not reveal a bad index.
    EXPECT_EQ(LogicStaticData::getProgressRewardArena(10), 0);
    EXPECT_EQ(LogicStaticData::getProgressRewardArena(-1), 0);

    EXPECT_EQ(LogicStaticData::getClanChestId(), 11);
    // Both lookups must agree on 11, the id that getClanChestId() has just returned.
    EXPECT_EQ(LogicStaticData::findChestById(11), LogicStaticData::getChest(11));

    EXPECT_EQ(text(LogicStaticData::getRegionTID(0)), "TID_REGION_0");
    EXPECT_EQ(text(LogicStaticData::getRegionTID(102)), "TID_REGION_102");
    // An unknown region gives an empty text, and no TID is made up from the number.
    EXPECT_EQ(text(LogicStaticData::getRegionTID(999)), "");

    EXPECT_EQ(text(LogicStaticData::getLanguageNameUppercase(1)), "FR");
    EXPECT_EQ(text(LogicStaticData::getLanguageNameUppercase(99)), "");
    // The literal is split after \xa7 because the following a is a hex digit and would be read as
    // part of the escape.
    EXPECT_EQ(text(LogicStaticData::getLanguageNativeName("fr")), "Fran\xc3\xa7" "ais");
    // The language code is matched with its case, so "FR" finds nothing although "fr" does.
    EXPECT_EQ(text(LogicStaticData::getLanguageNativeName("FR")), "");
    EXPECT_EQ(text(LogicStaticData::getLanguageNativeName("xx")), "");
}

TEST_F(LogicStaticDataFixture, LanguagesNotLoadedGiveEmptyNames)
{
    ASSERT_TRUE(loadSettings(minimalSettings())) << LogicStaticData::getLoadError();
    EXPECT_EQ(text(LogicStaticData::getLanguageNativeName("en")), "");
    // An empty code must not match anything either while no languages are loaded.
    EXPECT_EQ(text(LogicStaticData::getLanguageNativeName("")), "");
    EXPECT_EQ(text(LogicStaticData::getLanguageNameUppercase(0)), "");
    // The minimal clan chest is id 5.
    EXPECT_EQ(LogicStaticData::getClanChestId(), 5);
}

TEST_F(LogicStaticDataSample, ShopCycleEntries)
{
    // Rows: arenas 0..5 (rows 0..11), 6..13 (12..23), 14..21 (24..35); four
    // rarities of three stacks each.
    EXPECT_EQ(LogicStaticData::findShopCycleSpellEntry(0, 0, 0), 0);
    // A row is 12 times the arena range, plus 3 times the rarity, plus the stack. Arena 5 is in
    // range 0, so this is 0 + 6 + 2 = 8.
    EXPECT_EQ(LogicStaticData::findShopCycleSpellEntry(5, 2, 2), 8);
    // Arena 6 opens the second range: 12 + 3 + 1 = 16.
    EXPECT_EQ(LogicStaticData::findShopCycleSpellEntry(6, 1, 1), 16);
    EXPECT_EQ(LogicStaticData::findShopCycleSpellEntry(21, 0, 0), 24);
    // Arena 22 lies past the last range. The two checks with rarity 4 and stack 3 step just
    // outside the other two arguments, and all of them give -1.
    EXPECT_EQ(LogicStaticData::findShopCycleSpellEntry(22, 0, 0), -1);
    EXPECT_EQ(LogicStaticData::findShopCycleSpellEntry(0, 3, 0), 9);
    EXPECT_EQ(LogicStaticData::findShopCycleSpellEntry(0, 4, 0), -1);
    EXPECT_EQ(LogicStaticData::findShopCycleSpellEntry(0, 0, 3), -1);

    // Row 16 is the one found above for arena 6, rarity 1 and stack 1. The gem price for a missing
    // spell is kept apart from the normal one, 13 against 10.
    EXPECT_EQ(LogicStaticData::getShopCycleEntryStackSize(16), 5);
    EXPECT_EQ(LogicStaticData::getShopCycleEntryPriceGold(16), 200);
    EXPECT_EQ(LogicStaticData::getShopCycleEntryPriceGems(16), 10);
    EXPECT_EQ(LogicStaticData::getShopCycleEntryPriceGemsMissingSpell(16), 13);
    // A row the data did not fill keeps its empty prices.
    EXPECT_EQ(LogicStaticData::getShopCycleEntryStackSize(255), 0);
    // Row 255 is inside the table but unfilled, and its gold price is 1000000, so it does not read
    // as free. Its stack size is 0.
    EXPECT_EQ(LogicStaticData::getShopCycleEntryPriceGold(255), 1000000);
    // 256 is the first row outside the table. Here even the gold price is 0, unlike the unfilled
    // row above, so the -1 from a failed findShopCycleSpellEntry would read as a price of nothing
    // and has to be checked first.
    for (int32_t entry : {256, -1, INT32_MAX}) {
        EXPECT_EQ(LogicStaticData::getShopCycleEntryStackSize(entry), 0);
        EXPECT_EQ(LogicStaticData::getShopCycleEntryPriceGold(entry), 0);
        EXPECT_EQ(LogicStaticData::getShopCycleEntryPriceGems(entry), 0);
        EXPECT_EQ(LogicStaticData::getShopCycleEntryPriceGemsMissingSpell(entry), 0);
    }
}
