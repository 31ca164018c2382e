// The readers of the static tables against the sample rule set, and their
// defaults for indexes outside the tables and while nothing is loaded.
#include "foundation/StaticDataFixture.h"

#include "foundation/LogicIntArray.h"
#include "logic/LogicDataAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace statictest;

namespace {

// For tests that read the sample rule set. The tables are global state, so they are loaded before
// each test and unloaded after it. If loading fails, the ASSERT in SetUp makes gtest skip the test
// body, and the load error is printed.
class LogicDataAccessSample : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loadSample()) << LogicStaticData::getLoadError(); }
    void TearDown() override { LogicStaticData::unload(); }
};

// For tests that load their own settings or none. It only makes sure that the tables are gone
// afterwards, even when an assertion ended the test early.
class LogicDataAccessFixture : public ::testing::Test {
protected:
    void TearDown() override { LogicStaticData::unload(); }
};

std::string text(const String& value)
{
    // The length is counted in bytes, not characters, so names outside ASCII are compared as their
    // full UTF-8 bytes.
    return std::string(value.c_str(), static_cast<size_t>(value.getByteLength()));
}

// Sample unit indexes of each rarity.
constexpr int32_t kCommonUnit = 0;
constexpr int32_t kRareUnit = 2;
constexpr int32_t kEpicUnit = 5;
// These are positions in the unit table, as getUnitRarity takes them. They depend on the order of
// units in the sample, and UnitAndRarityReaders checks that each still has the rarity its constant
// stands for.
constexpr int32_t kLegendaryUnit = 15;

} // namespace

// Uses no fixture, because these values must be available while no tables are loaded.
TEST(LogicDataAccessConstants, HaveTheirValues)
{
    // Being checked at compile time, this function has to stay constexpr.
    static_assert(LogicDataAccess::getInvalidId() == -1);
    EXPECT_EQ(LogicDataAccess::getCommonRarity(), 0);
    EXPECT_EQ(LogicDataAccess::getRareRarity(), 1);
    EXPECT_EQ(LogicDataAccess::getEpicRarity(), 2);
    EXPECT_EQ(LogicDataAccess::getLegendaryRarity(), 3);
    EXPECT_EQ(LogicDataAccess::getGoldCurrencyType(), 0);
    EXPECT_EQ(LogicDataAccess::getDiamondCurrencyType(), 3);
    EXPECT_EQ(LogicDataAccess::getDailyWinRewardLimit(), 50);
    EXPECT_EQ(LogicDataAccess::getDailyEpicRequestCount(), 1);
    EXPECT_EQ(LogicDataAccess::getDonateRequestIntervalHours(), 6);
    EXPECT_EQ(LogicDataAccess::getMaxExpLevel(), 25);
    EXPECT_EQ(LogicDataAccess::getDefaultExpLevel(), 1);
    EXPECT_EQ(LogicDataAccess::getSpecialLevelValue(), 127);
    // Three readers share the value 3700 but are pinned one by one, so that a change to one of
    // them shows up.
    EXPECT_EQ(LogicDataAccess::getLeagueScoreThreshold(), 3700);
    EXPECT_EQ(LogicDataAccess::getTrophyFormulaScore(), 3700);
    EXPECT_EQ(LogicDataAccess::getTrophyLossScaleScore(), 3700);
    EXPECT_EQ(LogicDataAccess::getAllianceCreateCost(), 1000);
    EXPECT_EQ(LogicDataAccess::getAllianceMailCooldownSeconds(), 10800);
    EXPECT_TRUE(LogicDataAccess::isChestBoostEnabled());
    EXPECT_EQ(LogicDataAccess::getShopSpellStackCount(), 3);
    EXPECT_EQ(LogicDataAccess::getGemChanceLevelCount(), 25);
}

TEST_F(LogicDataAccessSample, GlobalsReadTheirKeys)
{
    // Each pair holds the value read and the value expected. All readers run while the vector is
    // built, with the sample already loaded. A failure names only the position, counted from 0:
    // "case 2" is getShopDefaultSpellId.
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {LogicDataAccess::getDeviceLinkCodeLength(), 12},
        {LogicDataAccess::getResourceMaxPurchaseSize(), 1000000},
        {LogicDataAccess::getShopDefaultSpellId(), 0},
        {LogicDataAccess::getShopEpicDayEventWeekdayIndex(), 5},
        {LogicDataAccess::getShopEpicDayGiftDefaultSpellId(), 5},
        {LogicDataAccess::getShopLegendaryCardShopTrophyLimit(), 3000},
        {LogicDataAccess::getShopLevel1AvailableAtLevel(), 0},
        {LogicDataAccess::getShopLevel2AvailableAtLevel(), 3},
        {LogicDataAccess::getShopLevel3AvailableAtLevel(), 6},
        {LogicDataAccess::getShopLevel4AvailableAtLevel(), 9},
        {LogicDataAccess::getShopCycleSlotCountLevel1(), 3},
        {LogicDataAccess::getShopCycleSlotCountLevel2(), 4},
        {LogicDataAccess::getShopCycleSlotCountLevel3(), 5},
        {LogicDataAccess::getShopCycleSlotCountLevel4(), 6},
        {LogicDataAccess::getShopCycleSlotCycleDuration(), 86400},
        {LogicDataAccess::getShopCycleSlotNumOfFreeGold(), 1},
        {LogicDataAccess::getShopCycleSlotNumOfPayForGold(), 1},
        {LogicDataAccess::getShopCycleSlotNumOfFreeGems(), 1},
        {LogicDataAccess::getShopCycleSlotNumOfFreeChests(), 1},
        {LogicDataAccess::getShopCycleSlotNumOfLegendaries(), 1},
        {LogicDataAccess::getShopCycleLevel1FreeChestAvailableAtLevel(), 2},
        {LogicDataAccess::getShopCycleLevel2FreeChestAvailableAtLevel(), 8},
        {LogicDataAccess::getShopCycleLevel1FreeChestId(), 103},
        {LogicDataAccess::getShopCycleLevel2FreeChestId(), 104},
        {LogicDataAccess::getShopCycleLevel1FreeChestBoost(), 0},
        {LogicDataAccess::getShopCycleLevel2FreeChestBoost(), 300},
        {LogicDataAccess::getOfferCycleDuration(), 604800},
        {LogicDataAccess::getOfferCycleDeadzoneStart(), 3600},
        {LogicDataAccess::getOfferCycleDeadzoneEnd(), 7200},
        {LogicDataAccess::getOfferCycleDeadzoneStartOnRelease(), 86400},
        {LogicDataAccess::getOfferCycleMaxDaysBetweenOfferTypes(), 14},
        {LogicDataAccess::getOfferCyclePushSameDayOfferMin(), 1},
        {LogicDataAccess::getOfferCyclePushSameDayOfferMax(), 3},
        {LogicDataAccess::getClanChestBonusWithClanMate(), 2},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
    }
    EXPECT_TRUE(LogicDataAccess::isShopEpicDayEventEnabled());
    EXPECT_FALSE(LogicDataAccess::isShopEpicDayEventForceEnabled());
    EXPECT_TRUE(LogicDataAccess::getStarterPacksEnabled());
    EXPECT_TRUE(LogicDataAccess::getSpecialOfferChestsEnabled());
    EXPECT_TRUE(LogicDataAccess::getSpecialOfferPacksEnabled());

    EXPECT_EQ(LogicDataAccess::getShopCycleSpellGemChance(2), 5);
    // The table has getGemChanceLevelCount() = 25 entries, so 24 is the last valid index, and 25
    // and -1 give 0.
    EXPECT_EQ(LogicDataAccess::getShopCycleSpellGemChance(24), 60);
    EXPECT_EQ(LogicDataAccess::getShopCycleSpellGemChance(25), 0);
    EXPECT_EQ(LogicDataAccess::getShopCycleSpellGemChance(-1), 0);
}

// Covers two different states: settings that load but lack the optional sections, and no settings
// at all. Most defaults agree, but the device link code length does not: it is 8 from the minimal
// settings and 0 once they are unloaded.
TEST_F(LogicDataAccessFixture, GlobalsGiveTheirDefaultsWhenAbsent)
{
    // Only the mandatory device key: every optional section is absent.
    ASSERT_TRUE(loadSettings(minimalSettings())) << LogicStaticData::getLoadError();
    EXPECT_EQ(LogicDataAccess::getDeviceLinkCodeLength(), 8);
    // Spell ids default to -1 and not 0, because 0 is a real id: the sample uses it as the default
    // shop spell.
    EXPECT_EQ(LogicDataAccess::getShopDefaultSpellId(), -1);
    EXPECT_EQ(LogicDataAccess::getShopEpicDayGiftDefaultSpellId(), -1);
    EXPECT_EQ(LogicDataAccess::getShopLegendaryCardShopTrophyLimit(), 0);
    EXPECT_EQ(LogicDataAccess::getClanChestBonusWithClanMate(), 1);
    EXPECT_EQ(LogicDataAccess::getResourceDiamondCost(5), 0);

    // Nothing loaded: the same defaults, no table is touched.
    LogicStaticData::unload();
    EXPECT_EQ(LogicDataAccess::getDeviceLinkCodeLength(), 0);
    EXPECT_EQ(LogicDataAccess::getShopDefaultSpellId(), -1);
    EXPECT_EQ(LogicDataAccess::getClanChestBonusWithClanMate(), 1);
    EXPECT_EQ(LogicDataAccess::findShopCycleSpellEntry(0, 0, 0), -1);
    EXPECT_EQ(LogicDataAccess::getArenaNeededPoints(1), 0);
    // The two score lookups have different defaults: the first falls back to arena 0, while the
    // second gives -1 for no arena.
    EXPECT_EQ(LogicDataAccess::getArenaForScore(5000), 0);
    EXPECT_EQ(LogicDataAccess::getArenaBelowScore(5000), -1);
    EXPECT_EQ(LogicDataAccess::getUnitRarity(kRareUnit), 0);
    // The highest level is the level count minus one, so a unit without any levels gives -1. In
    // the sample, 13 common levels give 12.
    EXPECT_EQ(LogicDataAccess::getUnitMaxLevel(kRareUnit), -1);
    EXPECT_EQ(LogicDataAccess::getUnitUpgradeCost(0, kRareUnit), 0);
    EXPECT_EQ(LogicDataAccess::getExpLevelNeededExp(3), 0);
    EXPECT_FALSE(LogicDataAccess::isShopItemEnabled(1001));
    EXPECT_EQ(LogicDataAccess::getStarterPackForArena(0), -1);
    EXPECT_EQ(LogicDataAccess::getClanChestId(), -1);
    EXPECT_EQ(LogicDataAccess::getClanChestLevel(5000), -1);
    EXPECT_EQ(LogicDataAccess::getProgressRewardArena(0), 0);
    EXPECT_EQ(text(LogicDataAccess::getRegionTID(0)), "");
    EXPECT_EQ(text(LogicDataAccess::getLanguageNativeName("en")), "");
    EXPECT_EQ(LogicDataAccess::getChallengeDifficulty(1, 3), -1);
    LogicIntArray ids;
    LogicDataAccess::getSpecialOfferIds(ids);
    // The reader fills a list owned by the caller, and with no tables it must add nothing.
    EXPECT_EQ(ids.size(), 0);
}

TEST_F(LogicDataAccessSample, ArenaReadersAreBounded)
{
    EXPECT_EQ(LogicDataAccess::getArenaNeededPoints(1), 360);
    // Arena 21 is the last row of the sample, which makes 22 the first index outside, tested
    // below.
    EXPECT_EQ(LogicDataAccess::getArenaNeededPoints(21), 9760);
    EXPECT_EQ(LogicDataAccess::getArenaDonateRequestSize(1), 12);
    EXPECT_EQ(LogicDataAccess::getArenaShopFreeGold(1), 15);
    EXPECT_EQ(LogicDataAccess::getArenaShopFreeGems(0), 2);
    EXPECT_EQ(LogicDataAccess::getArenaShopPaidGoldDiamondCost(1), 21);
    EXPECT_EQ(LogicDataAccess::getArenaShopPaidGoldAmount(1), 250);
    EXPECT_EQ(LogicDataAccess::getArenaBattleRewardGold(1), 7);
    EXPECT_EQ(LogicDataAccess::getArenaDonateDailyLimit(1), 100);
    EXPECT_EQ(LogicDataAccess::getArenaDonateCount(0, 0), 8);
    EXPECT_EQ(LogicDataAccess::getArenaDonateCount(0, 1), 1);
    EXPECT_EQ(LogicDataAccess::getArenaDonateCount(2, 2), 1);
    // The second index has its own limit: 0 to 2 are valid, while 3 and -1 give 0 even though the
    // arena exists.
    EXPECT_EQ(LogicDataAccess::getArenaDonateCount(0, 3), 0);
    EXPECT_EQ(LogicDataAccess::getArenaDonateCount(0, -1), 0);

    // Every arena reader, the unchecked ones included, gives 0 past the table.
    for (int32_t arena : {22, -1, 1000, INT32_MIN}) {
        EXPECT_EQ(LogicDataAccess::getArenaNeededPoints(arena), 0) << arena;
        EXPECT_EQ(LogicDataAccess::getArenaDonateRequestSize(arena), 0) << arena;
        EXPECT_EQ(LogicDataAccess::getArenaShopFreeGold(arena), 0) << arena;
        EXPECT_EQ(LogicDataAccess::getArenaShopFreeGems(arena), 0) << arena;
        EXPECT_EQ(LogicDataAccess::getArenaShopPaidGoldDiamondCost(arena), 0) << arena;
        EXPECT_EQ(LogicDataAccess::getArenaShopPaidGoldAmount(arena), 0) << arena;
        EXPECT_EQ(LogicDataAccess::getArenaBattleRewardGold(arena), 0) << arena;
        EXPECT_EQ(LogicDataAccess::getArenaDonateDailyLimit(arena), 0) << arena;
        EXPECT_EQ(LogicDataAccess::getArenaDonateCount(arena, 0), 0) << arena;
    }
}

TEST_F(LogicDataAccessSample, UnitAndRarityReaders)
{
    EXPECT_EQ(LogicDataAccess::getUnitRarity(kCommonUnit), 0);
    EXPECT_EQ(LogicDataAccess::getUnitRarity(kRareUnit), 1);
    EXPECT_EQ(LogicDataAccess::getUnitRarity(kEpicUnit), 2);
    EXPECT_EQ(LogicDataAccess::getUnitRarity(kLegendaryUnit), 3);
    // An index outside the table gives 0, the same as a common unit, so callers cannot tell the
    // two apart by this value.
    EXPECT_EQ(LogicDataAccess::getUnitRarity(128), 0);
    EXPECT_EQ(LogicDataAccess::getUnitRarity(-1), 0);

    EXPECT_EQ(LogicDataAccess::getUnitMaxLevel(kCommonUnit), 12);
    EXPECT_EQ(LogicDataAccess::getUnitMaxLevel(kLegendaryUnit), 4);
    EXPECT_EQ(LogicDataAccess::getUnitGoldConversionValue(kRareUnit), 50);
    EXPECT_EQ(LogicDataAccess::getUnitDonateCapacity(kEpicUnit), 100);
    EXPECT_EQ(LogicDataAccess::getUnitDonateCapacity(kLegendaryUnit), 0);
    EXPECT_EQ(LogicDataAccess::getUnitDonateRewardGold(kRareUnit), 50);
    EXPECT_EQ(LogicDataAccess::getUnitDonateRewardExp(kEpicUnit), 100);

    // The level comes first and the unit second. Swapping them still compiles, since both are
    // int32_t. Common units have levels 0 to 12, so 13 and -1 give 0.
    EXPECT_EQ(LogicDataAccess::getUnitUpgradeCardCount(0, kCommonUnit), 1);
    EXPECT_EQ(LogicDataAccess::getUnitUpgradeCardCount(12, kCommonUnit), 2048);
    EXPECT_EQ(LogicDataAccess::getUnitUpgradeCardCount(13, kCommonUnit), 0);
    EXPECT_EQ(LogicDataAccess::getUnitUpgradeCardCount(-1, kCommonUnit), 0);
    EXPECT_EQ(LogicDataAccess::getUnitUpgradeCost(1, kRareUnit), 200);
    // A legendary unit has only levels 0 to 4, so the same level index can be valid for one rarity
    // and give 0 for another.
    EXPECT_EQ(LogicDataAccess::getUnitUpgradeCost(4, kLegendaryUnit), 125000);
    EXPECT_EQ(LogicDataAccess::getUnitUpgradeCost(5, kLegendaryUnit), 0);
    // A unit outside the table reads as a common one.
    EXPECT_EQ(LogicDataAccess::getUnitMaxLevel(128), 12);
    EXPECT_EQ(LogicDataAccess::getUnitUpgradeCost(1, -1), 20);

    EXPECT_EQ(LogicDataAccess::getRarityLevelCount(0), 13);
    EXPECT_EQ(LogicDataAccess::getRarityLevelCount(3), 5);
    EXPECT_EQ(LogicDataAccess::getRarityLevelCount(4), 0);
    EXPECT_EQ(LogicDataAccess::getRarityLevelCount(-1), 0);
    // Rarity 2 has levels 0 to 7. The level after them and a rarity that does not exist both give
    // 0.
    EXPECT_EQ(LogicDataAccess::getRarityUpgradeExp(2, 7), 288);
    EXPECT_EQ(LogicDataAccess::getRarityUpgradeExp(2, 8), 0);
    EXPECT_EQ(LogicDataAccess::getRarityUpgradeExp(9, 0), 0);

    // Both loops go one step beyond the valid range on each side, so this reader must agree with
    // LogicStaticData for indexes outside the tables as well as for rarities 0 to 3 and arenas 0
    // to 21.
    for (int32_t rarity = -1; rarity <= 4; ++rarity) {
        for (int32_t arena = -1; arena <= 22; ++arena) {
            EXPECT_EQ(LogicDataAccess::getUnitCountForRarity(rarity, arena), LogicStaticData::getUnitCount(rarity, arena));
        }
    }
}

// Differs from a unit outside the table, which reads as a common one. Here the unit exists but its
// rarity does not, so the stored 7 is returned as it is, and the values that depend on rarity come
// from an empty entry: no levels, hence a maximum of -1, and zero costs.
TEST_F(LogicDataAccessFixture, UnitWithRarityOutsideTheTableReadsAnEmptyRarity)
{
    Json::Value settings = minimalSettings();
    settings["Units"].append(unit(7, 0));
    ASSERT_TRUE(loadSettings(settings)) << LogicStaticData::getLoadError();
    EXPECT_EQ(LogicDataAccess::getUnitRarity(0), 7);
    EXPECT_EQ(LogicDataAccess::getUnitMaxLevel(0), -1);
    EXPECT_EQ(LogicDataAccess::getUnitGoldConversionValue(0), 0);
    EXPECT_EQ(LogicDataAccess::getUnitUpgradeCardCount(0, 0), 0);
}

// The ends behave differently. Past the last row, 24, the reader repeats that row's 13000, so a
// higher level never needs less experience than the last one. Below 0 it gives 0.
TEST_F(LogicDataAccessSample, ExpLevelsStopAtTheLastRow)
{
    EXPECT_EQ(LogicDataAccess::getExpLevelNeededExp(0), 40);
    EXPECT_EQ(LogicDataAccess::getExpLevelNeededExp(23), 12000);
    EXPECT_EQ(LogicDataAccess::getExpLevelNeededExp(24), 13000);
    EXPECT_EQ(LogicDataAccess::getExpLevelNeededExp(25), 13000);
    EXPECT_EQ(LogicDataAccess::getExpLevelNeededExp(INT32_MAX), 13000);
    EXPECT_EQ(LogicDataAccess::getExpLevelNeededExp(-1), 0);
}

// Items are looked up by their global id and not by position. An id that is not in the data must
// give false, 0 or empty text.
TEST_F(LogicDataAccessSample, ShopItemsByGlobalId)
{
    EXPECT_TRUE(LogicDataAccess::isShopItemEnabled(1001));
    EXPECT_EQ(text(LogicDataAccess::getShopItemName(1001)), "Gold Pouch");
    EXPECT_EQ(text(LogicDataAccess::getShopItemProductName(1016)), "gem_pack_0");
    EXPECT_EQ(LogicDataAccess::getShopItemBoost(1002), 10);
    EXPECT_EQ(LogicDataAccess::getShopItemLimit(1022), 1);
    EXPECT_EQ(LogicDataAccess::getShopItemTrophyLimit(1026), 400);
    // The element count tells bundles from plain items: 1022 has three elements, while 1001 has
    // none.
    EXPECT_EQ(LogicDataAccess::getShopItemElementCount(1022), 3);
    EXPECT_EQ(LogicDataAccess::getShopItemElementCount(1028), 1);
    EXPECT_EQ(LogicDataAccess::getShopItemElementCount(1001), 0);

    // The four flags exclude each other: at most one is true for an id. Plain items such as 1001
    // and 1008 and the missing 9999 have none.
    struct Group {
        int32_t globalId;
        bool gems, starter, pack, chest;
    };
    for (const Group& g : {Group{1001, false, false, false, false}, Group{1008, false, false, false, false},
                           Group{1016, true, false, false, false}, Group{1022, false, true, false, false},
                           Group{1025, false, false, true, false}, Group{1029, false, false, false, true},
                           Group{9999, false, false, false, false}}) {
        EXPECT_EQ(LogicDataAccess::isGemPackItem(g.globalId), g.gems) << g.globalId;
        EXPECT_EQ(LogicDataAccess::isStarterPackItem(g.globalId), g.starter) << g.globalId;
        EXPECT_EQ(LogicDataAccess::isSpecialOfferPackItem(g.globalId), g.pack) << g.globalId;
        EXPECT_EQ(LogicDataAccess::isSpecialOfferChestItem(g.globalId), g.chest) << g.globalId;
    }

    // A shop item missing from the data.
    EXPECT_FALSE(LogicDataAccess::isShopItemEnabled(9999));
    EXPECT_EQ(LogicDataAccess::getShopItemElementCount(9999), 0);
    EXPECT_EQ(LogicDataAccess::getShopItemTrophyLimit(9999), 0);
    EXPECT_EQ(LogicDataAccess::getShopItemLimit(9999), 0);
    EXPECT_EQ(LogicDataAccess::getShopItemBoost(9999), 0);
    EXPECT_EQ(text(LogicDataAccess::getShopItemName(9999)), "");
    EXPECT_EQ(text(LogicDataAccess::getShopItemProductName(9999)), "");
}

TEST_F(LogicDataAccessSample, ShopItemElementsReadThroughTheirTarget)
{
    // kind, the limits and forceToLevel belong to the element itself, while value, id, boost and
    // product come from the shop item it refers to.
    struct Case {
        int32_t globalId, element;
        int32_t kind, limitMin, limitMax, value, rarity, id, boost, forceToLevel;
        const char* product;
    };
    // A present element without a forced level reads -1, but a missing element reads 0, so
    // forceToLevel alone does not show that an element is missing. The kind does, because it is -1
    // only when there is nothing to read.
    const Case cases[] = {
        // Starter pack: gold, chest, gems.
        {1022, 0, 2, 1, 1, 1000, -1, 0, 0, -1, ""},
        {1022, 1, 1, 1, 1, 1, -1, 103, 0, -1, ""},
        {1022, 2, 3, 1, 1, 80, -1, 20, 0, -1, "gem_pack_0"},
        // Value pack: gold with a boost, cards with a forced level.
        {1025, 0, 2, 1, 1, 10000, -1, 1, 10, -1, ""},
        {1025, 1, 0, 5, 20, 1, 0, 10, 0, 1, ""},
        {1025, 2, 1, 1, 1, 1, -1, 106, 0, -1, ""},
        // Past the elements, a negative index, an item without elements, a missing item.
        {1022, 3, -1, 0, 0, 0, -1, -1, 0, 0, ""},
        {1022, -1, -1, 0, 0, 0, -1, -1, 0, 0, ""},
        {1001, 0, -1, 0, 0, 0, -1, -1, 0, 0, ""},
        {9999, 0, -1, 0, 0, 0, -1, -1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.globalId << "/" << c.element);
        EXPECT_EQ(LogicDataAccess::getShopItemElementKind(c.globalId, c.element), c.kind);
        EXPECT_EQ(LogicDataAccess::getShopItemElementLimitMin(c.globalId, c.element), c.limitMin);
        EXPECT_EQ(LogicDataAccess::getShopItemElementLimitMax(c.globalId, c.element), c.limitMax);
        EXPECT_EQ(LogicDataAccess::getShopItemElementValue(c.globalId, c.element), c.value);
        EXPECT_EQ(LogicDataAccess::getShopItemElementRarity(c.globalId, c.element), c.rarity);
        EXPECT_EQ(LogicDataAccess::getShopItemElementId(c.globalId, c.element), c.id);
        EXPECT_EQ(LogicDataAccess::getShopItemElementBoost(c.globalId, c.element), c.boost);
        EXPECT_EQ(LogicDataAccess::getShopItemElementForceToLevel(c.globalId, c.element), c.forceToLevel);
        EXPECT_EQ(text(LogicDataAccess::getShopItemElementProductName(c.globalId, c.element)), c.product);
    }
}

TEST_F(LogicDataAccessFixture, ShopElementKindsAndTargetsFollowTheReferredSection)
{
    // One special-offer item whose elements refer to an item of section 0, to
    // section 3 (which lacks that item), to a section outside 0..6, and a
    // fourth element that is never read.
    Json::Value settings = minimalSettings();
    // Item 70 lives in section 0 and carries Value 9 and product "p", which element "a" should
    // report as its own. Element "d" points at the same item with limits of 4, so a reader that
    // wrongly reached index 3 would return those values and not the defaults.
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

    // The count reports all four elements of the data although only the first three can be read,
    // so a loop up to this count will meet defaults at the end.
    EXPECT_EQ(LogicDataAccess::getShopItemElementCount(50), 4);
    // Section 0 maps to kind 2, so the section number and the kind are not the same numbering.
    EXPECT_EQ(LogicDataAccess::getShopItemElementKind(50, 0), 2);
    EXPECT_EQ(LogicDataAccess::getShopItemElementValue(50, 0), 9);
    EXPECT_EQ(text(LogicDataAccess::getShopItemElementProductName(50, 0)), "p");
    // Section 3 has no item 70: the kind follows the section, the target is missing.
    EXPECT_EQ(LogicDataAccess::getShopItemElementKind(50, 1), 3);
    EXPECT_EQ(LogicDataAccess::findShopItemElementTarget(50, 1), nullptr);
    // With no target the value falls back to 0 and the id to -1, while the kind checked above is
    // still 3. A valid kind therefore does not prove that the target exists.
    EXPECT_EQ(LogicDataAccess::getShopItemElementValue(50, 1), 0);
    EXPECT_EQ(LogicDataAccess::getShopItemElementId(50, 1), -1);
    // A section outside 0..6.
    EXPECT_EQ(LogicDataAccess::getShopItemElementKind(50, 2), -1);
    EXPECT_EQ(LogicDataAccess::findShopItemElementTarget(50, 2), nullptr);
    // Only elements 0..2 are read.
    EXPECT_EQ(LogicDataAccess::getShopItemElementKind(50, 3), -1);
    EXPECT_EQ(LogicDataAccess::getShopItemElementLimitMin(50, 3), 0);
    EXPECT_EQ(LogicDataAccess::findShopItemElementTarget(50, 3), nullptr);

    // Every item of the table, for every element index in and around 0..2.
    for (int32_t globalId : {50, 70, 0, -1}) {
        for (int32_t e = -2; e <= 5; ++e) {
            const int32_t kind = LogicDataAccess::getShopItemElementKind(globalId, e);
            // Item 50 can give 2, 3 or -1. Item 70 has no elements, and 0 and -1 are no items at
            // all, so those three give only -1.
            EXPECT_TRUE(kind == -1 || kind == 2 || kind == 3) << globalId << "/" << e;
        }
    }
}

TEST_F(LogicDataAccessSample, SpecialOffersAndStarterPacks)
{
    LogicIntArray ids;
    // The entry put in beforehand must survive: the reader appends to the list and does not clear
    // it, so a caller that reuses a list has to empty it first.
    ids.add(-7);
    LogicDataAccess::getSpecialOfferIds(ids);
    const std::vector<int32_t> expected = {-7, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029};
    // An ASSERT is used because the loop below indexes expected by the size of ids.
    ASSERT_EQ(ids.size(), static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids.get(i), expected[static_cast<size_t>(i)]);
    }

    // Each starter pack belongs to one arena. The sample has packs for arenas 0 and 2 but none for
    // 3, which gives -1 like an invalid arena.
    EXPECT_EQ(LogicDataAccess::getStarterPackForArena(0), 1022);
    EXPECT_EQ(LogicDataAccess::getStarterPackForArena(2), 1024);
    EXPECT_EQ(LogicDataAccess::getStarterPackForArena(3), -1);
    EXPECT_EQ(LogicDataAccess::getStarterPackForArena(-1), -1);
}

TEST_F(LogicDataAccessFixture, StarterPackSkipsDisabledItems)
{
    Json::Value settings = minimalSettings();
    // Both items are for arena 2 and the disabled one comes first, so a search that stopped at the
    // first match for the arena would return 41 and not 42.
    settings["Shop"] = parse(R"([{"Type": 4, "IsSpecialOffer": 1, "Name": "s", "Items": [
        {"Enabled": 0, "Id": 1, "GlobalId": 41, "Limit": 1, "Name": "n", "NameLocalized": "l", "Arena": 2, "IAP": "",
         "TrophyLimit": 0, "ValueMultiplier": 1},
        {"Enabled": 1, "Id": 2, "GlobalId": 42, "Limit": 1, "Name": "n", "NameLocalized": "l", "Arena": 2, "IAP": "",
         "TrophyLimit": 0, "ValueMultiplier": 1}]}])");
    ASSERT_TRUE(loadSettings(settings)) << LogicStaticData::getLoadError();
    EXPECT_EQ(LogicDataAccess::getStarterPackForArena(2), 42);
    EXPECT_FALSE(LogicDataAccess::isShopItemEnabled(41));
    // Belonging to the starter packs depends on the section the item is in, so a disabled item
    // still counts as one.
    EXPECT_TRUE(LogicDataAccess::isStarterPackItem(41));
}

TEST_F(LogicDataAccessSample, ProgressRewardsClanChestRegionsAndLanguages)
{
    EXPECT_EQ(LogicDataAccess::getProgressRewardArena(0), 0);
    EXPECT_EQ(LogicDataAccess::getProgressRewardArena(5), 0);
    // The 400 points of this reward lie above the 360 that arena 1 needs, so it belongs to arena
    // 1. The rewards before it, such as index 5, still belong to arena 0.
    EXPECT_EQ(LogicDataAccess::getProgressRewardArena(6), 1); // 400 points
    EXPECT_EQ(LogicDataAccess::getProgressRewardArena(9), 1);
    // An index without a reward also gives 0, which cannot be told from a reward in arena 0.
    EXPECT_EQ(LogicDataAccess::getProgressRewardArena(10), 0);
    EXPECT_EQ(LogicDataAccess::getProgressRewardArena(-1), 0);

    EXPECT_EQ(LogicDataAccess::getClanChestId(), 111);
    // Looking up the id 111 and reading row 11 must lead to the same chest.
    EXPECT_EQ(LogicDataAccess::findChestById(111), LogicStaticData::getChest(11));

    EXPECT_EQ(text(LogicDataAccess::getRegionTID(0)), "TID_REGION_0");
    EXPECT_EQ(text(LogicDataAccess::getRegionTID(102)), "TID_REGION_102");
    EXPECT_EQ(text(LogicDataAccess::getRegionTID(999)), "");

    EXPECT_EQ(text(LogicDataAccess::getLanguageNameUppercase(1)), "FR");
    EXPECT_EQ(text(LogicDataAccess::getLanguageNameUppercase(99)), "");
    // The literal is split after the two UTF-8 bytes of the c with cedilla. Otherwise the "a" of
    // "ais" would be read as another hex digit of the escape.
    EXPECT_EQ(text(LogicDataAccess::getLanguageNativeName("fr")), "Fran\xc3\xa7" "ais");
    // Language codes are matched with their case, so "FR" finds nothing although "fr" exists.
    EXPECT_EQ(text(LogicDataAccess::getLanguageNativeName("FR")), "");
    EXPECT_EQ(text(LogicDataAccess::getLanguageNativeName("xx")), "");
}

TEST_F(LogicDataAccessFixture, LanguagesNotLoadedGiveEmptyNames)
{
    ASSERT_TRUE(loadSettings(minimalSettings())) << LogicStaticData::getLoadError();
    // The settings are loaded here but the languages are not, so both lookups, by code and by
    // index, must cope with a missing table.
    EXPECT_EQ(text(LogicDataAccess::getLanguageNativeName("en")), "");
    EXPECT_EQ(text(LogicDataAccess::getLanguageNativeName("")), "");
    EXPECT_EQ(text(LogicDataAccess::getLanguageNameUppercase(0)), "");
    // The minimal clan chest is id 5.
    EXPECT_EQ(LogicDataAccess::getClanChestId(), 5);
}

TEST_F(LogicDataAccessSample, ShopCycleEntries)
{
    // Rows: arenas 0..5 (rows 0..8), 6..13 (9..17), 14..21 (18..26); three
    // rarities of three stacks each.
    EXPECT_EQ(LogicDataAccess::findShopCycleSpellEntry(0, 0, 0), 0);
    EXPECT_EQ(LogicDataAccess::findShopCycleSpellEntry(5, 2, 2), 8);
    // The row is the start of the arena group plus three times the rarity plus the stack: for
    // arena 6 that is 9 + 3 * 1 + 1 = 13. In the same way, arena 5 with rarity 2 and stack 2 gives
    // 0 + 6 + 2 = 8.
    EXPECT_EQ(LogicDataAccess::findShopCycleSpellEntry(6, 1, 1), 13);
    EXPECT_EQ(LogicDataAccess::findShopCycleSpellEntry(21, 0, 0), 18);
    // Each of the three indexes is tested just past its own limit while the other two stay valid.
    // Without separate checks, rarity 3 in arena 0 would land on row 9, which belongs to the next
    // arena group.
    EXPECT_EQ(LogicDataAccess::findShopCycleSpellEntry(22, 0, 0), -1);
    EXPECT_EQ(LogicDataAccess::findShopCycleSpellEntry(0, 3, 0), -1);
    EXPECT_EQ(LogicDataAccess::findShopCycleSpellEntry(0, 0, 3), -1);

    EXPECT_EQ(LogicDataAccess::getShopCycleEntryStackSize(13), 5);
    EXPECT_EQ(LogicDataAccess::getShopCycleEntryPriceGold(13), 200);
    EXPECT_EQ(LogicDataAccess::getShopCycleEntryPriceGems(13), 10);
    EXPECT_EQ(LogicDataAccess::getShopCycleEntryPriceGemsMissingSpell(13), 13);
    // A row the data did not fill keeps its empty prices.
    EXPECT_EQ(LogicDataAccess::getShopCycleEntryStackSize(255), 0);
    // Row 255 exists but was not filled: its gold price is 1000000 and its stack size 0. An index
    // outside the rows gives a price of 0, so a caller must not take 0 to mean that the entry is
    // free.
    EXPECT_EQ(LogicDataAccess::getShopCycleEntryPriceGold(255), 1000000);
    // 256 is the first index past the rows, and INT32_MAX checks the far end.
    for (int32_t entry : {256, -1, INT32_MAX}) {
        EXPECT_EQ(LogicDataAccess::getShopCycleEntryStackSize(entry), 0);
        EXPECT_EQ(LogicDataAccess::getShopCycleEntryPriceGold(entry), 0);
        EXPECT_EQ(LogicDataAccess::getShopCycleEntryPriceGems(entry), 0);
        EXPECT_EQ(LogicDataAccess::getShopCycleEntryPriceGemsMissingSpell(entry), 0);
    }
}
