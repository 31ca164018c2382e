/*
 * Loads small JSON documents into LogicStaticData and reads the resulting tables back through its
 * static accessors. A test takes a minimal document from the fixture helpers, adds or removes the
 * keys it is about, loads it, and then compares fields, counts and lookups. The cases centre on
 * the edges: optional keys that are absent, arrays longer or shorter than the table they fill, and
 * indexes or ids that match nothing. The tables are static state shared by the whole process, so
 * they are unloaded after each test, and checks have to follow a successful load.
 */
#include "support/StaticDataFixture.h"

#include <gtest/gtest.h>

using namespace statictest;

namespace {

class StaticDataTables : public ::testing::Test {
protected:
    // Static tables outlive the test object, so without this unload the next test would begin with
    // the rows of the previous one.
    void TearDown() override { LogicStaticData::unload(); }
};

// Builds an arena without the optional keys such as DonateCountEpic, the shop amounts and
// IsLeague, so a test can check their defaults or add them itself.
Json::Value arena(const char* name, int points)
{
    // The numbers differ from key to key, so a loader that mixed up two fields would show up as a
    // wrong value.
    Json::Value value = parse(R"({"RewardExp": 1, "ChestPriceMul": 2, "DonateRequestSize": 3, "DonateCountCommon": 4,
        "DonateCountRare": 5, "DonateDailyLimit": 6, "ChestRewardMul": 7, "BattleRewardGold": 8,
        "MatchMinTrophyDelta": 9, "MatchMaxTrophyDelta": 10, "MatchMaxSeconds": 11})");
    value["Name"] = name;
    value["NeededPoints"] = points;
    return value;
}

// The declared level count and the real number of steps are separate arguments, so a test can make
// the array shorter or longer than the count it claims. With zero upgrades the "Upgrades" key is
// not created at all.
Json::Value rarity(int upgradeLevelCount, int upgrades)
{
    Json::Value value = parse(R"({"Name": "r", "BalanceMultiplier": 1, "TournamentLevel": 2, "ChanceWeight": 3,
        "SortCapacity": 4, "GoldConversionValue": 5, "RefundGemsPerCard": 6, "DonateCapacity": 7,
        "DonateRewardGold": 8, "DonateRewardXp": 9, "BaseLevelCommon": 10, "BaseLevelRare": 11, "BaseLevelAdd": 12})");
    value["UpgradeLevelCount"] = upgradeLevelCount;
    // Values follow from the index, so a check can tell which step it reads: step 8 holds Needed
    // 9, Cost 90 and Exp 900.
    for (int j = 0; j < upgrades; ++j) {
        Json::Value step;
        step["Needed"] = j + 1;
        step["Cost"] = 10 * (j + 1);
        step["Exp"] = 100 * (j + 1);
        value["Upgrades"].append(step);
    }
    return value;
}

// Leaves out Boost, Rarity, PricePerLevel and Elements. Tests append or remove keys on the
// returned value before putting it into a section.
Json::Value shopItem(int id, int globalId)
{
    Json::Value value = parse(R"({"Enabled": 1, "Limit": 0, "Name": "n", "NameLocalized": "N", "Arena": 0, "IAP": "",
        "Value": 1, "Price": 2, "PriceInc": 3, "TrophyLimit": 4, "ValueMultiplier": 5})");
    value["Id"] = id;
    value["GlobalId"] = globalId;
    return value;
}

Json::Value section(int type, bool specialOffer, const char* name)
{
    Json::Value value;
    value["Type"] = type;
    value["IsSpecialOffer"] = specialOffer ? 1 : 0;
    value["Name"] = name;
    // An explicit empty array keeps "Items" present as an array even when the caller appends
    // nothing, as with the "replaced" section below.
    value["Items"] = Json::Value(Json::arrayValue);
    return value;
}

// The enabled flag is 5 rather than 1, so the test that loads it also proves that a nonzero number
// other than 1 reads as true.
Json::Value shopGlobals()
{
    return parse(R"({"ShopEpicDayEventEnabled": 5, "ShopEpicDayEventWeekdayIndex": 2, "ShopEpicDayEventForceEnabled": 0})");
}

} // namespace

// Pins the values the globals have when the JSON says nothing about them. They are not all zero:
// ids and indexes start at -1, the clan mate bonus at 1 and the shop prices at 1000000.
TEST_F(StaticDataTables, GlobalsWithoutOptionalObjectsKeepInitialValues)
{
    ASSERT_TRUE(loadSettings(minimalSettings()));
    const LogicGlobalsData& g = *LogicStaticData::getGlobals();
    EXPECT_EQ(g.m_deviceLinkCodeLength, 8);
    EXPECT_EQ(g.m_shopDefaultSpellId, -1);
    EXPECT_EQ(g.m_shopEpicDayGiftDefaultSpellId, -1);
    EXPECT_EQ(g.m_clanChestBonusWithClanMate, 1);
    EXPECT_EQ(g.m_resourceDiamondCost1000000, 0);
    // Rows are readable even when nothing was loaded, so code that walks them must ask isFilled()
    // rather than expect a null pointer.
    for (int32_t i = 0; i < LogicGlobalsData::SHOP_CYCLE_ROW_COUNT; ++i) {
        const LogicShopCycleStackData& row = *g.getShopCycleRow(i);
        EXPECT_FALSE(row.isFilled());
        EXPECT_EQ(row.m_kind, -1);
        EXPECT_EQ(row.m_stackIndex, -1);
        EXPECT_EQ(row.m_rarity, -1);
        EXPECT_EQ(row.m_stackSize, 0);
        EXPECT_EQ(row.m_priceGold, 1000000);
        EXPECT_EQ(row.m_priceGemsMissingSpell, 1000000);
    }
    for (int32_t l = 0; l < LogicGlobalsData::GEM_CHANCE_LEVEL_COUNT; ++l) {
        EXPECT_EQ(g.getShopCycleSpellGemChance(l), 0);
    }
    // With no filled row the search has nothing to match, and -1 is its answer for no row.
    EXPECT_EQ(g.findShopCycleRow(0, 0, 0), -1);
}

// Feeds more chances and more shop stacks than the tables can hold. The surplus has to be dropped
// while the load still succeeds, and the searches must work on the rows that were kept.
TEST_F(StaticDataTables, GlobalsShopRowsAndChancesStopAtTheirTables)
{
    Json::Value settings = minimalSettings();
    Json::Value shop = shopGlobals();
    // Thirty chances, 100 to 129, go in. Level 24 reads 124 and level 25 reads 0, so 25 of them
    // are kept.
    for (int i = 0; i < 30; ++i) {
        shop["ShopCycleSpellGemChanceForPlayerLevel"].append(100 + i);
    }
    // 3 items x 2 spells x 50 stacks = 300 stacks.
    for (int item = 0; item < 3; ++item) {
        Json::Value element;
        // The three items cover arenas 0 to 4, 5 to 9 and 10 to 14. The ranges do not overlap, so
        // an arena selects at most one item.
        element["ArenaMin"] = item * 5;
        element["ArenaMax"] = item * 5 + 4;
        for (int r = 0; r < 2; ++r) {
            Json::Value spell;
            spell["Rarity"] = r;
            for (int s = 0; s < 50; ++s) {
                Json::Value stack;
                stack["StackSize"] = s + 1;
                // The price encodes where the stack came from. As s stays below 50 and r below 2,
                // no two stacks share a price, and a row put in the wrong place would be noticed.
                stack["PriceGold"] = 1000 * item + 100 * r + s;
                stack["PriceGems"] = 7;
                stack["PriceGemsMissingSpell"] = 9;
                spell["Stacks"].append(stack);
            }
            element["ShopSpells"].append(spell);
        }
        shop["ShopCycleItems"].append(element);
    }
    settings["Globals"]["Shop"] = shop;
    // Here the Clan object exists but is empty, unlike the test above that leaves the optional
    // objects out. The bonus must keep its initial 1 in this case too.
    settings["Globals"]["Clan"] = Json::Value(Json::objectValue);
    ASSERT_TRUE(loadSettings(settings)) << LogicStaticData::getLoadError();
    const LogicGlobalsData& g = *LogicStaticData::getGlobals();
    EXPECT_TRUE(g.m_shopEpicDayEventEnabled);
    EXPECT_FALSE(g.m_shopEpicDayEventForceEnabled);
    EXPECT_EQ(g.m_clanChestBonusWithClanMate, 1);
    EXPECT_EQ(g.getShopCycleSpellGemChance(0), 100);
    EXPECT_EQ(g.getShopCycleSpellGemChance(24), 124);
    EXPECT_EQ(g.getShopCycleSpellGemChance(25), 0);
    // All rows must be filled, since 300 stacks are offered for 256 rows and the last 44 are left
    // out.
    for (int32_t i = 0; i < LogicGlobalsData::SHOP_CYCLE_ROW_COUNT; ++i) {
        ASSERT_TRUE(g.getShopCycleRow(i)->isFilled()) << i;
    }
    // Row 255 is the 256th stack: item 2, rarity 1, stack 5.
    const LogicShopCycleStackData& last = *g.getShopCycleRow(255);
    // An item contributes 100 rows and a rarity 50, so the position is 2 * 100 + 1 * 50 + 5 = 255,
    // and the price is 2000 + 100 + 5 = 2105.
    EXPECT_EQ(last.m_arenaMin, 10);
    EXPECT_EQ(last.m_rarity, 1);
    EXPECT_EQ(last.m_stackIndex, 5);
    EXPECT_EQ(last.m_priceGold, 2105);
    // Price rows: first match by arena range, rarity and stack index.
    EXPECT_EQ(g.findShopCycleRow(7, 1, 3), 153);
    // Arena 7 above lies in 5 to 9, which gives 100 + 50 + 3 = 153. Arena 12 lies in 10 to 14 and
    // reaches the last row that was kept.
    EXPECT_EQ(g.findShopCycleRow(12, 1, 5), 255);
    // This stack was in the JSON, but it would have been row 256, so it was dropped and cannot be
    // found.
    EXPECT_EQ(g.findShopCycleRow(12, 1, 6), -1);
    // Arena 15 is just past the last range, which ends at 14 inclusive.
    EXPECT_EQ(g.findShopCycleRow(15, 0, 0), -1);
}

TEST_F(StaticDataTables, ArenaOptionalKeysCountsAndLeague)
{
    Json::Value settings = minimalSettings();
    Json::Value first = arena("a0", 0);
    // Offers 25 counts with value index + 1. Index 18 reads 19 and index 19 reads 0, so the arena
    // keeps the first 19.
    for (int j = 0; j < 25; ++j) {
        first["CardCountPerLevelChest"].append(j + 1);
    }
    Json::Value second = arena("a1", 100);
    // Any value but 0 or 1 would do here: the field is a flag, and 3 must come out as true.
    second["IsLeague"] = 3;
    second["DonateCountEpic"] = 2;
    second["ShopPaidGoldAmount"] = 99;
    settings["Meta"]["ArenaLevels"].append(first);
    settings["Meta"]["ArenaLevels"].append(second);
    ASSERT_TRUE(loadSettings(settings)) << LogicStaticData::getLoadError();
    const LogicArenaData& a0 = *LogicStaticData::getArena(0);
    // The first arena has none of the optional keys, and each of them falls back to 0 or false
    // instead of making the load fail.
    EXPECT_EQ(a0.m_donateCountEpic, 0);
    EXPECT_EQ(a0.m_shopFreeGold, 0);
    EXPECT_EQ(a0.m_shopFreeGems, 0);
    EXPECT_EQ(a0.m_shopPaidGoldDiamondCost, 0);
    EXPECT_EQ(a0.m_shopPaidGoldAmount, 0);
    EXPECT_FALSE(a0.m_isLeague);
    EXPECT_EQ(a0.m_donateDailyLimit, 6);
    EXPECT_EQ(a0.m_matchMaxSeconds, 11);
    EXPECT_EQ(a0.getCardCount(0), 1);
    EXPECT_EQ(a0.getCardCount(18), 19);
    EXPECT_EQ(a0.getCardCount(19), 0);
    const LogicArenaData& a1 = *LogicStaticData::getArena(1);
    EXPECT_TRUE(a1.m_isLeague);
    EXPECT_EQ(a1.m_donateCountEpic, 2);
    EXPECT_EQ(a1.m_shopPaidGoldAmount, 99);
    EXPECT_EQ(a1.getCardCount(5), 0);
    // A slot beyond the loaded arenas still gives an object, recognisable by its empty name, not a
    // null pointer.
    EXPECT_TRUE(LogicStaticData::getArena(2)->m_name.isEmpty());
    EXPECT_EQ(LogicStaticData::getProgressRewardCount(), 0);
}

TEST_F(StaticDataTables, PlayerLevelsAndProgressRewards)
{
    Json::Value settings = minimalSettings();
    settings["Meta"]["PlayerLevels"] = parse(R"([{"NeededExp": 10}, {"NeededExp": 30}])");
    settings["Meta"]["ProgressRewards"] = parse(R"([{"ChestNeededPoints": 5}, {"ChestNeededPoints": 50}, {"ChestNeededPoints": 500}])");
    ASSERT_TRUE(loadSettings(settings));
    // The index is zero-based, so 1 names the second element with 30. Past the loaded levels the
    // answer is 0, which a caller cannot tell from a level that needs no experience.
    EXPECT_EQ(LogicStaticData::getPlayerLevelNeededExp(1), 30);
    EXPECT_EQ(LogicStaticData::getPlayerLevelNeededExp(2), 0);
    ASSERT_EQ(LogicStaticData::getProgressRewardCount(), 3);
    EXPECT_EQ(LogicStaticData::getProgressRewardNeededPoints(2), 500);
    EXPECT_EQ(LogicStaticData::getProgressRewardNeededPoints(3), 0);
}

TEST_F(StaticDataTables, ChestReadersStopAtTheirTables)
{
    Json::Value settings = minimalSettings();
    settings["Meta"]["Chests"] = parse(R"([{"Id": 7, "Name": "c", "RandomSpells": 1, "LegendaryChance": 2,
        "EpicChance": 3, "RareChance": 4, "MinGoldPerCard": 5, "MaxGoldPerCard": 6, "MinGems": 7, "MaxGems": 8,
        "GemChance": 9, "DifferentSpellCount": 10, "DifferentSpellCountMaxEpic": 11}])");
    // Six steps are loaded with values derived from the index. Step 3 therefore has chest id 103,
    // 30 trophies and, being odd, a loop reset of 1.
    for (int i = 0; i < 6; ++i) {
        Json::Value step;
        step["ChestId"] = 100 + i;
        step["Chance"] = i;
        step["AvailAtTrophies"] = 10 * i;
        step["LoopReset"] = i % 2;
        settings["Meta"]["BattleChests"].append(step);
    }
    Json::Value story = minimalStory();
    story["Scrolls"] = parse(R"([{"Id": 4, "Rarity": 1, "AvailAtLevel": 2}, {"Id": 5, "Rarity": 3, "AvailAtLevel": 9}])");
    // Chests 19 and -1 lie outside the table and must be skipped without failing the load. Chest 3
    // has six rates, two more than the four that are checked, to see that the rest does not run
    // into the next chest.
    story["ChestDropRates"] = parse(R"([{"Chest": 19, "Rarities": [1, 1, 1, 1]}, {"Chest": -1, "Rarities": [2]},
        {"Chest": 3, "Rarities": [10, 20, 30, 40, 50, 60]}, {"Chest": 4, "Rarities": [70]}])");
    Json::Value liveops = minimalLiveops();
    // Starting from an empty array makes element l belong to level l, whatever the minimal
    // document already holds there.
    liveops["ClanChest"]["Chests"][0]["TresholdPerLevel"] = Json::Value(Json::arrayValue);
    // Thresholds are ten times the level. Level 19 reads 190 and level 20 reads 0, so 20 of the 25
    // are kept.
    for (int l = 0; l < 25; ++l) {
        liveops["ClanChest"]["Chests"][0]["TresholdPerLevel"].append(l * 10);
    }
    ASSERT_TRUE(loadJson(liveops, story, settings)) << LogicStaticData::getLoadError();

    const LogicChestData& chest = *LogicStaticData::getChest(0);
    EXPECT_EQ(chest.m_id, 7);
    // The 1 comes from "RandomSpells", the key that holds this value in the JSON. The field and
    // the key do not share a name.
    EXPECT_EQ(chest.m_commonChance, 1);
    EXPECT_EQ(chest.m_differentSpellCountMaxEpic, 11);
    EXPECT_EQ(LogicStaticData::getChest(1)->m_commonChance, 0);
    // Comparing addresses shows that the search returns the table's own entry and not a copy.
    EXPECT_EQ(LogicStaticData::findChestById(7), &chest);
    EXPECT_EQ(LogicStaticData::findChestById(8), nullptr);

    EXPECT_EQ(LogicStaticData::getBattleChest(0)->m_chestId, 100);
    EXPECT_EQ(LogicStaticData::getBattleChest(3)->m_chestId, 103);
    EXPECT_EQ(LogicStaticData::getBattleChest(3)->m_availAtTrophies, 30);
    EXPECT_EQ(LogicStaticData::getBattleChest(3)->m_loopReset, 1);

    ASSERT_EQ(LogicStaticData::getScrollCount(), 2);
    EXPECT_EQ(LogicStaticData::getScroll(1)->m_id, 5);
    EXPECT_EQ(LogicStaticData::getScroll(1)->m_rarity, 3);
    EXPECT_EQ(LogicStaticData::getScroll(1)->m_availAtLevel, 9);

    EXPECT_EQ(LogicStaticData::getChestDropRate(3, 0), 10);
    EXPECT_EQ(LogicStaticData::getChestDropRate(3, 3), 40);
    EXPECT_EQ(LogicStaticData::getChestDropRate(4, 0), 70);
    // Chest 4 supplies a single rate, so its second stays 0. It would be 60 if the six rates of
    // chest 3 had been written on past a row of four.
    EXPECT_EQ(LogicStaticData::getChestDropRate(4, 1), 0);
    // Chests 18 and 0 are the neighbours of the rejected 19 and -1, and their zeros show that
    // nothing was written to the nearest valid row instead.
    EXPECT_EQ(LogicStaticData::getChestDropRate(18, 0), 0);
    EXPECT_EQ(LogicStaticData::getChestDropRate(0, 0), 0);

    const LogicClanChestTable& clan = *LogicStaticData::getClanChestTable();
    EXPECT_EQ(clan.getId(), 1);
    EXPECT_EQ(clan.getChestId(), 5);
    EXPECT_STREQ(clan.getName().c_str(), "clan");
    EXPECT_EQ(clan.getThreshold(19), 190);
    EXPECT_EQ(clan.getThreshold(20), 0);
}

TEST_F(StaticDataTables, RaritiesUnitsCountsAndItems)
{
    Json::Value settings = minimalSettings();
    // The first rarity declares 12 levels but brings 9 steps, the second declares 12 and brings
    // 14. In both cases the declared count decides.
    settings["Meta"]["Rarities"].append(rarity(12, 9));
    settings["Meta"]["Rarities"].append(rarity(12, 14));
    settings["Units"].append(unit(0, 0));
    settings["Units"].append(unit(0, 3));
    settings["Units"].append(unit(0, 22));
    settings["Units"].append(unit(4, 1));
    settings["Units"].append(unit(3, -1));
    Json::Value priced = unit(2, 5);
    priced["Meta"]["ManaCostSlots"] = 7;
    priced["Meta"]["IsCard"] = 1;
    priced["Meta"]["CardDataId"] = 5;
    settings["Units"].append(priced);
    settings["Items"]["Data"] = parse(R"([{"AvailableAtLevel": -1}, {"AvailableAtLevel": 4}])");
    ASSERT_TRUE(loadSettings(settings)) << LogicStaticData::getLoadError();

    const LogicRarityData& short9 = *LogicStaticData::getRarity(0);
    EXPECT_EQ(short9.m_index, 0);
    EXPECT_EQ(short9.getUpgradeCount(), 12);
    EXPECT_EQ(short9.getUpgrade(8)->m_exp, 900);
    // Steps 9 to 11 are within the count but had no JSON, so they exist with zeros. Step 12 is
    // outside the count and gives null.
    EXPECT_EQ(short9.getUpgrade(9)->m_needed, 0);
    EXPECT_EQ(short9.getUpgrade(11)->m_cost, 0);
    EXPECT_EQ(short9.getUpgrade(12), nullptr);
    EXPECT_EQ(short9.m_baseLevelAdd, 12);
    const LogicRarityData& long14 = *LogicStaticData::getRarity(1);
    EXPECT_EQ(long14.m_index, 1);
    EXPECT_EQ(long14.getUpgradeCount(), 12);
    // The last step kept is index 11 with Needed 12; the two surplus steps are not reachable.
    EXPECT_EQ(long14.getUpgrade(11)->m_needed, 12);
    EXPECT_EQ(LogicStaticData::getRarity(2)->getUpgradeCount(), 0);

    EXPECT_EQ(LogicStaticData::getUnit(0)->m_manaCostSlots, 4);
    EXPECT_EQ(LogicStaticData::getUnit(5)->m_manaCostSlots, 7);
    EXPECT_EQ(LogicStaticData::getUnit(5)->m_index, 5);
    // The card flag and id are optional: absent, a unit is no card.
    EXPECT_TRUE(LogicStaticData::getUnit(5)->isCard());
    EXPECT_EQ(LogicStaticData::getUnit(5)->m_cardDataId, 5);
    EXPECT_FALSE(LogicStaticData::getUnit(0)->isCard());
    EXPECT_EQ(LogicStaticData::getUnit(0)->m_cardDataId, -1);
    // Six units were loaded, so index 6 is an empty slot. It is still a valid object, and
    // isPresent() is what tells it from a real unit.
    EXPECT_FALSE(LogicStaticData::getUnit(6)->isPresent());
    EXPECT_EQ(LogicStaticData::getUnit(6)->m_manaCostSlots, 0);

    // Common units at levels 0 and 3; level 22, rarity 4 and level -1 count nowhere.
    for (int32_t l = 0; l <= 2; ++l) {
        // The count is cumulative: it covers the units of a rarity available at the given level or
        // below. At level 2 that is just the unit of level 0; from level 3 on there are two.
        EXPECT_EQ(LogicStaticData::getUnitCount(0, l), 1) << l;
    }
    for (int32_t l = 3; l <= 21; ++l) {
        EXPECT_EQ(LogicStaticData::getUnitCount(0, l), 2) << l;
    }
    // Levels outside the table are clamped to its ends. Level 40 gives the same 2 as level 21, so
    // the unit of level 22 is still not counted, and level -4 gives the same 1 as level 0.
    EXPECT_EQ(LogicStaticData::getUnitCount(0, 40), 2);
    EXPECT_EQ(LogicStaticData::getUnitCount(0, -4), 1);
    // The one unit of rarity 3 has level -1 and is left out even at the highest level.
    EXPECT_EQ(LogicStaticData::getUnitCount(3, 21), 0);
    EXPECT_EQ(LogicStaticData::getUnitCount(2, 4), 0);
    EXPECT_EQ(LogicStaticData::getUnitCount(2, 5), 1);
    // Unlike the level, a rarity out of range is not clamped; it counts as having no units.
    EXPECT_EQ(LogicStaticData::getUnitCount(5, 1), 0);
    EXPECT_EQ(LogicStaticData::getUnitCount(-1, 1), 0);

    ASSERT_EQ(LogicStaticData::getItemCount(), 2);
    // A level of -1 is stored as it stands and not replaced by a default.
    EXPECT_EQ(LogicStaticData::getItemAvailableAtLevel(0), -1);
    EXPECT_EQ(LogicStaticData::getItemAvailableAtLevel(1), 4);
}

TEST_F(StaticDataTables, ShopSectionsAndPrices)
{
    Json::Value settings = minimalSettings();
    Json::Value chests = section(2, false, "chests");
    Json::Value chest = shopItem(40, 1);
    // Prices are 100 plus the index. Index 21 is the last one kept, with 121, so 22 of the 30
    // survive.
    for (int k = 0; k < 30; ++k) {
        chest["PricePerLevel"].append(100 + k);
    }
    chests["Items"].append(chest);
    Json::Value plain = shopItem(41, 2);
    plain["Boost"] = 0;
    plain.removeMember("TrophyLimit");
    plain.removeMember("ValueMultiplier");
    chests["Items"].append(plain);
    // Two sections share type 2. The later one replaces the earlier one completely, so the order
    // in the array matters.
    settings["Shop"].append(section(2, false, "replaced"));
    settings["Shop"].append(chests);

    Json::Value offers = section(5, true, "offers");
    Json::Value offer = shopItem(50, 3);
    // An item in the special offer section must load without these three price keys, just as the
    // plain item above loads without TrophyLimit and ValueMultiplier.
    offer.removeMember("Value");
    offer.removeMember("Price");
    offer.removeMember("PriceInc");
    offer["Rarity"] = 2;
    for (int e = 0; e < 5; ++e) {
        Json::Value line;
        line["Name"] = "line";
        line["ShopItemRefGroupId"] = 2;
        line["ShopItemRefGlobalId"] = 1 + e % 2;
        line["LimitMin"] = e;
        line["LimitMax"] = e + 1;
        offer["Elements"].append(line);
    }
    offers["Items"].append(offer);
    settings["Shop"].append(offers);
    // Type 7 has no section. It is passed over together with its item, and the load still
    // succeeds.
    Json::Value ignored = section(7, false, "nowhere");
    ignored["Items"].append(shopItem(99, 99));
    settings["Shop"].append(ignored);
    ASSERT_TRUE(loadSettings(settings)) << LogicStaticData::getLoadError();

    const LogicShopSectionData& s2 = *LogicStaticData::getShopSection(2);
    EXPECT_STREQ(s2.m_name.c_str(), "chests");
    EXPECT_EQ(s2.m_itemCount, 2);
    EXPECT_FALSE(s2.m_specialOffer);
    const LogicShopItemData& first = *s2.getItem(0);
    EXPECT_EQ(first.m_sectionType, 2);
    EXPECT_EQ(first.m_boost, 0);
    EXPECT_EQ(first.m_forceToLevel, -1);
    EXPECT_EQ(first.m_rarity, -1);
    // The JSON of this item does contain TrophyLimit 4 and ValueMultiplier 5, yet both read 0. The
    // same keys do arrive for the item in the special offer section, so which keys are read
    // depends on the section.
    EXPECT_EQ(first.m_trophyLimit, 0);
    EXPECT_EQ(first.m_valueMultiplier, 0);
    EXPECT_EQ(first.m_priceInc, 3);
    EXPECT_EQ(first.getPricePerLevel(21), 121);
    EXPECT_EQ(first.getElementCount(), 0);
    EXPECT_EQ(s2.getItem(1)->m_index, 1);

    EXPECT_EQ(LogicStaticData::getShopItemPriceForArena(40, 0), 100);
    EXPECT_EQ(LogicStaticData::getShopItemPriceForArena(40, 21), 121);
    // The answers without a listed price differ. An arena outside 0 to 21 gives 10000, item 41
    // with no price list gives 0, and item 50 from the special offer section gives 1000.
    EXPECT_EQ(LogicStaticData::getShopItemPriceForArena(40, 22), 10000);
    EXPECT_EQ(LogicStaticData::getShopItemPriceForArena(40, -1), 10000);
    EXPECT_EQ(LogicStaticData::getShopItemPriceForArena(41, 3), 0);
    EXPECT_EQ(LogicStaticData::getShopItemPriceForArena(50, 3), 1000);

    const LogicShopItemData& special = *LogicStaticData::getShopSection(5)->getItem(0);
    EXPECT_TRUE(LogicStaticData::getShopSection(5)->m_specialOffer);
    EXPECT_EQ(special.m_value, 0);
    EXPECT_EQ(special.m_price, 0);
    EXPECT_EQ(special.m_forceToLevel, -1);
    EXPECT_EQ(special.m_trophyLimit, 4);
    EXPECT_EQ(special.m_valueMultiplier, 5);
    EXPECT_EQ(special.m_rarity, 2);
    ASSERT_EQ(special.getElementCount(), 5);
    EXPECT_EQ(special.getElement(2)->m_limitMax, 3);
    EXPECT_EQ(special.getElement(2)->m_shopItemRefGlobalId, 1);
    EXPECT_TRUE(special.getElement(3)->m_name.isEmpty());
    EXPECT_EQ(special.getElement(4)->m_shopItemRefGlobalId, 0);
    EXPECT_EQ(special.getElement(5), nullptr);

    EXPECT_EQ(LogicStaticData::findShopItemByGlobalId(3), &special);
    // Item 99 was in the section of type 7, so it is not found anywhere.
    EXPECT_EQ(LogicStaticData::findShopItemByGlobalId(99), nullptr);
    for (int32_t t : {0, 1, 3, 4, 6}) {
        EXPECT_EQ(LogicStaticData::getShopSection(t)->getItemCount(), 0) << t;
        EXPECT_TRUE(LogicStaticData::getShopSection(t)->m_name.isEmpty()) << t;
    }
}

TEST_F(StaticDataTables, AchievementsLookups)
{
    Json::Value settings = minimalSettings();
    // Id 1 is defined in both groups, and entries 10 and 11 share the same AchId and RefId. These
    // duplicates show which match a lookup settles on.
    settings["Achievements"] = parse(R"({
        "DefsUnit": [{"Id": 1, "Hidden": 2, "Name": "a", "Desc": "b", "Levels": []}],
        "DefsGlobal": [{"Id": 2, "Hidden": 0, "Name": "c", "Desc": "d",
                        "Levels": [{"Value": 5, "RewardGold": 6, "RewardGems": 7, "RewardExp": 8}]},
                       {"Id": 1, "Hidden": 0, "Name": "dup", "Desc": "", "Levels": []}],
        "Achs": [{"Id": 10, "AchId": 1, "RefId": 4}, {"Id": 11, "AchId": 1, "RefId": 4}, {"Id": 12, "AchId": 2, "RefId": 0}]})");
    ASSERT_TRUE(loadSettings(settings)) << LogicStaticData::getLoadError();
    const LogicAchievementTable& table = *LogicStaticData::getAchievementTable();
    ASSERT_EQ(table.getGroupCount(), 2);
    EXPECT_EQ(table.getGroup(1)->m_number, 1);
    EXPECT_EQ(table.getGroup(2), nullptr);
    const LogicAchievementData* first = table.findDefinition(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->m_hidden);
    EXPECT_EQ(first->getTierCount(), 0);
    // The name "a" and not "dup" proves that the first group is searched before the second.
    EXPECT_STREQ(first->m_name.c_str(), "a");
    const LogicAchievementData* second = table.findDefinition(2);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->m_hidden);
    ASSERT_EQ(second->getTierCount(), 1);
    EXPECT_EQ(second->getTier(0)->m_rewardExp, 8);
    EXPECT_EQ(second->getTier(1), nullptr);
    EXPECT_EQ(table.findDefinition(3), nullptr);
    // Entries 10 and 11 both match, and the earlier one is returned.
    EXPECT_EQ(table.findAchievement(1, 4)->m_id, 10);
    EXPECT_EQ(table.findEntryById(12)->m_achievementId, 2);
    EXPECT_EQ(table.findEntryById(13), nullptr);
    // Both parts of the key must match: entry 12 has AchId 2 but RefId 0.
    EXPECT_EQ(table.findAchievement(2, 4), nullptr);
}

TEST_F(StaticDataTables, SurvivalModesTakeDefaultsPerKey)
{
    Json::Value liveops = minimalLiveops();
    // The second mode gives a number for Icon and a string for JoinCost. Values of the wrong type
    // count as absent and do not fail the load.
    liveops["Survival"]["Modes"] = parse(R"([{"Id": 4, "Name": "m", "MaxWins": 7, "Deck": [11, 12]},
        {"Icon": 3, "JoinCost": "x"}])");
    liveops["Survival"]["SurvivalEvents"] = parse(R"([{"Mode": 0}])");
    ASSERT_TRUE(loadLiveops(liveops)) << LogicStaticData::getLoadError();
    const LogicSurvivalTable& table = *LogicStaticData::getSurvivalTable();
    const LogicSurvivalModeData& m0 = *table.getMode(0);
    EXPECT_EQ(m0.m_id, 4);
    EXPECT_STREQ(m0.m_name.c_str(), "m");
    EXPECT_EQ(m0.m_joinCost, 0);
    EXPECT_EQ(m0.m_freePass, 0);
    EXPECT_EQ(m0.m_maxWins, 7);
    EXPECT_EQ(m0.m_deck[0], 11);
    EXPECT_EQ(m0.m_deck[1], 12);
    // A deck shorter than its array is padded with -1, so -1 marks a free place and 0 is not used
    // for that.
    EXPECT_EQ(m0.m_deck[2], -1);
    EXPECT_EQ(m0.m_deck[3], -1);
    const LogicSurvivalModeData& m1 = *table.getMode(1);
    EXPECT_TRUE(m1.m_icon.isEmpty());
    EXPECT_EQ(m1.m_joinCost, 0);
    EXPECT_EQ(m1.m_deck[0], -1);
    // A slot that no JSON entry reached keeps -1, while a mode that merely lacks JoinCost gets 0.
    // The two cases must stay distinct.
    EXPECT_EQ(table.getMode(2)->m_joinCost, -1);

    // "Survival" without "Modes" changes nothing.
    liveops["Survival"].removeMember("Modes");
    // The second load runs without an unload in between. Mode 0 goes back from 0 to -1, so loading
    // starts from fresh tables and does not leave old modes behind.
    ASSERT_TRUE(loadLiveops(liveops));
    EXPECT_EQ(LogicStaticData::getSurvivalTable()->getMode(0)->m_joinCost, -1);
}

TEST_F(StaticDataTables, RegionsAndLanguages)
{
    Json::Value settings = minimalSettings();
    settings["Regions"] = parse(R"([{"Name": "n", "TID": "T", "DisplayName": "D", "IsCountry": 7, "Code": 44},
        {"Name": "m", "TID": "U", "DisplayName": "E", "IsCountry": 0, "Code": 45}])");
    ASSERT_TRUE(loadSettings(settings));
    EXPECT_TRUE(LogicStaticData::getRegion(0)->m_isCountry);
    EXPECT_FALSE(LogicStaticData::getRegion(1)->m_isCountry);
    EXPECT_EQ(LogicStaticData::getRegion(1)->m_code, 45);
    EXPECT_STREQ(LogicStaticData::getRegion(0)->m_tid.c_str(), "T");
    // Index 2 is past the two loaded regions and yields an empty one, whereas getRegionCount()
    // reports the loaded ones alone.
    EXPECT_TRUE(LogicStaticData::getRegion(2)->m_name.isEmpty());
    EXPECT_EQ(LogicStaticData::getRegionCount(), 2);
    // Without a "Languages" key the load succeeds and all the language slots remain blank with id
    // 0.
    for (int32_t i = 0; i < LogicLanguageData::LANGUAGE_COUNT; ++i) {
        EXPECT_EQ(LogicStaticData::getLanguage(i)->m_id, 0);
        EXPECT_TRUE(LogicStaticData::getLanguage(i)->m_privacyPolicyUrl.isEmpty());
    }

    settings["Languages"] = parse(R"([{"Id": 3, "NameUppercase": "XX", "NameLowercase": "xx", "NameNative": "Ix",
        "NewsURL": "n", "TermsAndServiceURL": "t", "ParentsGuideURL": "p", "PrivacyPolicyURL": "q"}])");
    ASSERT_TRUE(loadSettings(settings));
    const LogicLanguageData& language = *LogicStaticData::getLanguage(0);
    EXPECT_EQ(language.m_id, 3);
    EXPECT_STREQ(language.m_nameNative.c_str(), "Ix");
    EXPECT_STREQ(language.m_termsAndServiceUrl.c_str(), "t");
    EXPECT_STREQ(language.m_privacyPolicyUrl.c_str(), "q");
}

TEST_F(StaticDataTables, ChallengeSetsLoad)
{
    Json::Value liveops = minimalLiveops();
    ASSERT_TRUE(loadLiveops(liveops));
    // The minimal document has no challenge sets; adding "SP" below makes it one.
    EXPECT_EQ(LogicStaticData::getChallengeSetCount(), 0);

    liveops["Challenges"]["SP"] = parse(R"({
        "Defs": [{"Id": 7, "Name": "d", "Desc": "e",
                  "Levels": [{"Value": 1, "WorldSub": 2, "RewardGold": 3, "RewardGems": 4, "RewardExp": 5}]}],
        "Items": [{"Id": 3, "DefId": 7, "World": 1, "Type": 2, "AI": 3, "Name": "n", "Desc": "x", "Icon": "i", "Prob": 9,
                   "Deck": {"CardsMin": 2, "CardsMax": 3, "CardsProb": 40,
                            "Units": [{"Id": 5, "Prob": 10}, {"Id": 6, "Prob": 20, "Group": 2}]},
                   "DeckEnemy": {"CardsMin": -1},
                   "Events": [{"Id": 1, "Prob": 30}, {"Id": -1, "Prob": 70, "Variation": 2}]}],
        "Predef": [{"ChallengeId": 3, "Seed": 4660}, {"ChallengeId": 200, "Seed": 1}]})");
    ASSERT_TRUE(loadLiveops(liveops)) << LogicStaticData::getLoadError();
    ASSERT_EQ(LogicStaticData::getChallengeSetCount(), 1);
    const LogicChallengeTable& set = *LogicStaticData::getChallengeSet(0);
    EXPECT_EQ(set.getNumber(), 0);
    const LogicChallengeDefData* definition = set.findDefinition(7);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->getLevel(0)->m_worldSub, 2);
    EXPECT_EQ(definition->getLevel(0)->m_rewardExp, 5);
    // Id 3 belongs to a challenge, not to a definition. The two id spaces are searched separately.
    EXPECT_EQ(set.findDefinition(3), nullptr);
    const LogicChallengeData* challenge = set.findChallenge(3);
    ASSERT_NE(challenge, nullptr);
    EXPECT_EQ(set.getChallenge(0), challenge);
    EXPECT_EQ(set.getChallenge(1), nullptr);
    EXPECT_EQ(set.getChallenge(-1), nullptr);
    EXPECT_EQ(challenge->m_ai, 3);
    EXPECT_STREQ(challenge->m_icon.c_str(), "i");
    const LogicCardPool* pool = challenge->getPool(0);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getMinCards(), 2);
    EXPECT_EQ(pool->getMaxCards(), 3);
    EXPECT_EQ(pool->getExtraChance(), 40);
    EXPECT_EQ(pool->getEntry(0)->m_group, 0);
    EXPECT_EQ(pool->getEntry(1)->m_weight, 20);
    EXPECT_EQ(pool->getEntry(1)->m_group, 2);
    // The enemy deck has CardsMin -1, which means no pool, so null is returned instead of an empty
    // one.
    EXPECT_EQ(challenge->getPool(1), nullptr);
    // The event with Id -1 is kept and counted; a negative id does not remove it.
    ASSERT_EQ(challenge->getEventCount(), 2);
    EXPECT_EQ(challenge->getEvent(0)->m_variation, 0);
    EXPECT_EQ(challenge->getEvent(1)->m_variation, 2);
    ASSERT_EQ(set.getPredefinedSeeds().size(), 2);
    // A seed packs the challenge id into the top byte above the seed number: 3 becomes 0x03000000,
    // and 4660 is 0x1234.
    EXPECT_EQ(set.getPredefinedSeeds().get(0), 0x03001234);
    // Id 200 is 0xC8 and sets the sign bit, so the expected value is written unsigned and cast to
    // a negative int32_t. No challenge 200 is defined, yet its seed is kept.
    EXPECT_EQ(set.getPredefinedSeeds().get(1), static_cast<int32_t>(0xC8000001u));
}
