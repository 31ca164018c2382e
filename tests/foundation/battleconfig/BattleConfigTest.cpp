// The battle configuration: defaults, reading with the read defaults, the
// derived level slots and tower health, the item draws, and faults in the
// file, which are reported and never thrown.
#include "support/PackFixture.h"
#include "support/ByteText.h"
#include "support/StaticDataFixture.h"

#include "foundation/system/AppError.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/BattleRandom.h"
#include "foundation/battleconfig/ItemConfig.h"
#include "foundation/battleconfig/RarityConfig.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/data/tables/LogicStaticData.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using kv::BattleConfig;
using kv::BattleRandom;
using kv::ItemConfig;
using kv::RarityConfig;
using kv::UnitConfig;
using kv::UnitLevelStats;

namespace {

// Derived stats and tower healths are fixed-point numbers with 12 fractional bits. A health of
// 5000 is stored as 5000 * 4096 = 20480000, so expected values are written unscaled and multiplied
// by this.
constexpr int32_t SCALE = 4096;

// The context is the m_reports vector that the fixture registers in SetUp. Reports of any other
// kind are dropped, so an empty vector means that no error was reported, not that nothing was
// reported at all.
void observeBattleConfig(int kind, const char* text, void* context)
{
    if (kind == f::AppError::KindError) {
        static_cast<std::vector<std::string>*>(context)->push_back(text);
    }
}

std::string writeBattleConfigJson(const Json::Value& value)
{
    return statictest::write(value);
}

// The length is passed explicitly and is what getKeptTextLength returns after a successful load,
// so the terminating zero is not counted.
bool loadText(const std::string& text)
{
    return BattleConfig::load(text.data(), static_cast<int32_t>(text.size()));
}

// The value is written out as text and parsed again by the loader, so a test edits a JSON tree but
// still goes through the same path as a real file. Number types are therefore decided by the
// parser and not by the C++ type used in the edit.
bool loadConfigJson(const Json::Value& value)
{
    return loadText(writeBattleConfigJson(value));
}

// Writes just the keys the level tests need. The keys left out, the whole Damage and Sling groups
// included, take their read defaults, so a unit made here has no health degeneration until a test
// adds it.
Json::Value unitWithLevels(int32_t health, int32_t tower)
{
    Json::Value unit;
    unit["Name"] = "TID_TEST_UNIT";
    unit["Type"] = 1;
    unit["Levels"]["Health"] = health;
    unit["Levels"]["DamageTower"] = tower;
    unit["Meta"]["Rarity"] = 0;
    return unit;
}

// A small complete file: one unit, four rarities, default growth.
Json::Value smallFile()
{
    Json::Value root = statictest::parse(R"({
        "Game": {"Version": 3},
        "Match": {"PlayTimeSeconds": 150, "CountDownSeconds": 5, "ExtraManaTimeSeconds": 40, "SuddenDeathTimeSeconds": 70},
        "Player": {"Mana": {"Slots": 8, "AddPerTick": 3, "ExtraAddPerTick": 6, "FuryAddPerTick": 9, "Total": 8000,
                            "InitiallyFilledSlots": 4},
                   "Game": {"TowerHealth": 30000, "HealthDmgGrowth": 5}},
        "Meta": {"Rarities": [
                    {"Name": "Common", "BaseLevelCommon": 1, "BaseLevelRare": 0, "BaseLevelAdd": 1, "EventChance": 10},
                    {"Name": "Rare", "BaseLevelCommon": 3, "BaseLevelRare": 1, "BaseLevelAdd": 2, "EventChance": 20},
                    {"Name": "Epic", "BaseLevelCommon": 6, "BaseLevelRare": 4, "BaseLevelAdd": 0, "EventChance": 30},
                    {"Name": "Legendary", "BaseLevelCommon": 9, "BaseLevelRare": 7, "BaseLevelAdd": 1, "EventChance": 40}],
                 "ArenaLevels": [{"NeededPoints": 0, "RewardExp": 0}, {"NeededPoints": 300, "RewardExp": 15}],
                 "PlayerLevels": [{"NeededExp": 20}, {"NeededExp": 60}]},
        "Items": {"SpawnTimeRandomSeconds": 40, "SpawnTimeMinSeconds": 50, "ReactionTimeSeconds": 4, "Data": []},
        "Controls": {"Sling": {"BottomY": -6.5, "EdgeX": 12.25}}})");
    // The literal above has no Units key. Indexing creates it as null, and append turns a null
    // value into an array, so this unit becomes index 0.
    root["Units"].append(unitWithLevels(5000, 1500));
    return root;
}

// BattleConfig keeps its values in static storage, so one test's load would be visible to the
// next. The fixture therefore resets the defaults on both sides of each test. The aliases below
// give the tests separate suite names while they share this one fixture.
class BattleConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BattleConfig::resetDefaults();
        f::AppError::instance().setObserver(&observeBattleConfig, &m_reports);
    }
    void TearDown() override
    {
        // The observer holds a pointer to m_reports, which dies with the fixture object, so it has
        // to be unregistered here before that happens.
        f::AppError::instance().setObserver(nullptr, nullptr);
        BattleConfig::resetDefaults();
    }

    std::vector<std::string> m_reports;
};

using BattleConfigDefaults = BattleConfigTest;
using BattleConfigLevels = BattleConfigTest;
using BattleConfigTowerHealth = BattleConfigTest;
using BattleConfigUnits = BattleConfigTest;
using BattleConfigFaults = BattleConfigTest;
using BattleConfigItems = BattleConfigTest;

} // namespace

TEST_F(BattleConfigDefaults, BeforeAnyLoad)
{
    EXPECT_EQ(BattleConfig::getPlayTimeSeconds(), 120);
    EXPECT_EQ(BattleConfig::getCountDownSeconds(), 6);
    EXPECT_EQ(BattleConfig::getExtraManaTimeSeconds(), 30);
    EXPECT_EQ(BattleConfig::getSuddenDeathTimeSeconds(), 60);
    EXPECT_EQ(BattleConfig::getManaSlots(), 10);
    EXPECT_EQ(BattleConfig::getManaAddPerTick(), 4);
    EXPECT_EQ(BattleConfig::getManaExtraAddPerTick(), 4);
    EXPECT_EQ(BattleConfig::getManaFuryAddPerTick(), 8);
    EXPECT_EQ(BattleConfig::getManaTotal(), 6000);
    EXPECT_EQ(BattleConfig::getManaInitiallyFilledSlots(), 7);
    EXPECT_EQ(BattleConfig::getTowerHealth(), 30000);
    EXPECT_EQ(BattleConfig::getHealthDmgGrowth(), 5);
    // A growth of 5 percent becomes a 16.16 factor: 65536 * 105 / 100 = 68812.8, cut to 68812. The
    // lost fraction makes each step grow slightly less than 5 percent, which shows in the expected
    // tables further down.
    EXPECT_EQ(BattleConfig::getGrowthFactor(), 68812);
    EXPECT_EQ(BattleConfig::getVersion(), 0);
    EXPECT_EQ(BattleConfig::getSlingBottomY(), -7.5f);
    EXPECT_EQ(BattleConfig::getSlingEdgeX(), 11.0f);
    EXPECT_EQ(BattleConfig::getItemSpawnTimeRandomSeconds(), 50);
    EXPECT_EQ(BattleConfig::getItemSpawnTimeMinSeconds(), 60);
    EXPECT_EQ(BattleConfig::getItemReactionTimeSeconds(), 5);

    // Index 99 is the last unit record, and the arena, player level and item lookups below also
    // take the last entry of their tables. A default that reached only the first records would be
    // caught here.
    const UnitConfig& unit = BattleConfig::getUnit(99);
    EXPECT_TRUE(unit.m_name.isEmpty());
    EXPECT_EQ(unit.m_loaded, 0);
    EXPECT_EQ(unit.m_spawnCount, 1);
    EXPECT_EQ(unit.m_availableAtLevel, -1);
    EXPECT_EQ(unit.m_castingTimeTicks, 30);
    EXPECT_EQ(unit.m_manaCostSlots, 4);
    EXPECT_EQ(unit.m_rarity, 1);
    EXPECT_EQ(unit.m_attackRate, 500.0f);
    EXPECT_EQ(unit.m_hitAnimDelay, 30);
    EXPECT_EQ(unit.m_slingMinAngle, -3.0f);
    EXPECT_EQ(unit.m_slingMaxVelocity, 12.0f);
    // Before a load the slots hold plain 1500 and 5000. Scaling by 4096 and growth between slots
    // happen only when a file is read, so all slots are equal here.
    for (const UnitLevelStats& slot : unit.m_levels) {
        EXPECT_EQ(slot.m_damageTower, 1500);
        EXPECT_EQ(slot.m_health, 5000);
        EXPECT_EQ(slot.m_damageUnit, 0);
        EXPECT_EQ(slot.m_healthLossPerTick, 0);
    }
    const RarityConfig& rarity = BattleConfig::getRarity(3);
    EXPECT_EQ(rarity.m_baseLevelAdd, 1);
    EXPECT_EQ(rarity.m_upgradeLevelCount, 10);
    EXPECT_EQ(rarity.m_eventChance, 10);
    EXPECT_EQ(BattleConfig::getArenaLevel(21).m_neededPoints, 1);
    EXPECT_EQ(BattleConfig::getPlayerLevel(24).m_neededExp, 1000000);
    // The tower health is unscaled here for the same reason. After a load the same field holds a
    // multiple of 4096.
    EXPECT_EQ(BattleConfig::getPlayerLevel(24).m_towerHealth, 30000);
    const ItemConfig& item = BattleConfig::getItem(19);
    EXPECT_STREQ(item.m_name.c_str(), "UNKNOWN");
    EXPECT_EQ(item.m_probability, 50);
    EXPECT_EQ(item.m_effectValue, 100);
}

// Most values in the small file differ from the built-in ones, for example 150 seconds of play
// time against 120, so a key that was never read shows up as a wrong number instead of passing by
// chance.
TEST_F(BattleConfigDefaults, SmallFileIsRead)
{
    ASSERT_TRUE(loadConfigJson(smallFile()));
    EXPECT_TRUE(m_reports.empty());
    EXPECT_EQ(BattleConfig::getVersion(), 3);
    EXPECT_EQ(BattleConfig::getPlayTimeSeconds(), 150);
    EXPECT_EQ(BattleConfig::getCountDownSeconds(), 5);
    EXPECT_EQ(BattleConfig::getExtraManaTimeSeconds(), 40);
    EXPECT_EQ(BattleConfig::getSuddenDeathTimeSeconds(), 70);
    EXPECT_EQ(BattleConfig::getManaSlots(), 8);
    EXPECT_EQ(BattleConfig::getManaAddPerTick(), 3);
    EXPECT_EQ(BattleConfig::getManaExtraAddPerTick(), 6);
    EXPECT_EQ(BattleConfig::getManaFuryAddPerTick(), 9);
    EXPECT_EQ(BattleConfig::getManaTotal(), 8000);
    EXPECT_EQ(BattleConfig::getManaInitiallyFilledSlots(), 4);
    EXPECT_EQ(BattleConfig::getSlingBottomY(), -6.5f);
    EXPECT_EQ(BattleConfig::getSlingEdgeX(), 12.25f);
    EXPECT_EQ(BattleConfig::getItemSpawnTimeRandomSeconds(), 40);
    EXPECT_EQ(BattleConfig::getItemSpawnTimeMinSeconds(), 50);
    EXPECT_EQ(BattleConfig::getItemReactionTimeSeconds(), 4);
    EXPECT_STREQ(BattleConfig::getUnit(0).m_name.c_str(), "TID_TEST_UNIT");
    EXPECT_EQ(BattleConfig::getUnit(0).m_type, 1);
    EXPECT_EQ(BattleConfig::getUnit(0).m_loaded, 1);
    // The file has one unit, and a record without an entry in the array is not marked as loaded.
    EXPECT_EQ(BattleConfig::getUnit(1).m_loaded, 0);
    EXPECT_STREQ(BattleConfig::getRarity(1).m_name.c_str(), "Rare");
    EXPECT_EQ(BattleConfig::getRarity(3).m_eventChance, 40);
    EXPECT_EQ(BattleConfig::getArenaLevel(1).m_neededPoints, 300);
    EXPECT_EQ(BattleConfig::getArenaLevel(1).m_rewardExp, 15);
    EXPECT_EQ(BattleConfig::getArenaLevel(2).m_neededPoints, 1); // past the array: untouched
    EXPECT_EQ(BattleConfig::getPlayerLevel(1).m_neededExp, 60);
}

// Base slot 12 as read; slots below divide by the growth factor, slots above
// multiply with rounding, each from the unrounded neighbour, stored rounded
// to tens (toward zero after adding 5) and scaled by 4096.
TEST_F(BattleConfigLevels, GrowthTableForOneUnit)
{
    Json::Value root = smallFile();
    Json::Value& levels = root["Units"][0]["Levels"];
    levels["DamageTower"] = 1500;
    levels["DamageUnit"] = -55;
    levels["DamageUnitCritical"] = 7;
    levels["DamageArea"] = 1;
    levels["DamageStomp"] = 100;
    levels["Health"] = 5000;
    // The lifetime comes from the base slot, 5000 / 4 = 1250 ticks, and is shared by every slot.
    // The loss per tick is the scaled health divided by it: 5000 * 4096 / 1250 = 16384 at slot 12
    // and 4760 * 4096 / 1250 = 15597 at slot 11.
    root["Units"][0]["Damage"]["HealthDegeneratePerTick"] = 4; // a lifetime of 1250 ticks
    ASSERT_TRUE(loadConfigJson(root));

    struct Row {
        int32_t tower, unit, crit, area, stomp, health, lossPerTick;
    };
    // Slot 13 health is (5000 * 68812 + 32768) / 65536 = 5250. Slot 14 grows that to 5512 and
    // stores 5510, and slot 15 starts from 5512 again, giving 5788 and so 5790. Downwards, 5000 *
    // 65536 / 68812 = 4761 is stored as 4760. The base row keeps odd values such as -55 and 7
    // because it is never rounded.
    const Row rows[BattleConfig::LEVEL_SLOT_COUNT] = {
        {830, -20, 0, 0, 50, 2780, 9109},     {870, -20, 0, 0, 50, 2920, 9568},
        {920, -20, 0, 0, 60, 3070, 10059},    {960, -20, 0, 0, 60, 3220, 10551},
        {1010, -20, 0, 0, 60, 3380, 11075},   {1060, -30, 0, 0, 70, 3550, 11632},
        {1120, -30, 0, 0, 70, 3730, 12222},   {1170, -30, 0, 0, 80, 3920, 12845},
        {1230, -30, 0, 0, 80, 4110, 13467},   {1300, -40, 0, 0, 90, 4320, 14155},
        {1360, -40, 10, 0, 90, 4530, 14843},  {1430, -40, 10, 0, 100, 4760, 15597},
        {1500, -55, 7, 1, 100, 5000, 16384},  {1580, -50, 10, 0, 110, 5250, 17203},
        {1650, -50, 10, 0, 110, 5510, 18055}, {1740, -50, 10, 0, 120, 5790, 18972},
        {1820, -50, 10, 0, 120, 6080, 19922}, {1920, -60, 10, 0, 130, 6380, 20905},
        {2010, -60, 10, 0, 130, 6700, 21954}, {2110, -60, 10, 0, 140, 7040, 23068},
        {2220, -60, 10, 0, 150, 7390, 24215}, {2330, -60, 10, 0, 150, 7760, 25427},
        {2450, -70, 10, 0, 160, 8140, 26673}, {2570, -70, 10, 0, 170, 8550, 28016},
        {2700, -70, 10, 0, 180, 8980, 29425},
    };
    const UnitConfig& unit = BattleConfig::getUnit(0);
    for (int32_t slot = 0; slot < BattleConfig::LEVEL_SLOT_COUNT; ++slot) {
        const UnitLevelStats& s = unit.m_levels[slot];
        const Row& r = rows[slot];
        // The table lists rounded, unscaled numbers, while the stored fields carry the factor
        // 4096. The loss per tick is the exception: its column already holds the scaled value.
        EXPECT_EQ(s.m_damageTower, r.tower * SCALE) << slot;
        EXPECT_EQ(s.m_damageUnit, r.unit * SCALE) << slot;
        EXPECT_EQ(s.m_damageSpecial, 0) << slot;
        EXPECT_EQ(s.m_damageUnitCritical, r.crit * SCALE) << slot;
        // A small value can vanish beside the base. Area damage 1 grows to 1, and (1 + 5) / 10 is
        // 0, so only slot 12 keeps it. Critical damage 7 gives (7 + 5) / 10 = 1 and is stored as
        // 10.
        EXPECT_EQ(s.m_damageArea, r.area * SCALE) << slot;
        EXPECT_EQ(s.m_damageStomp, r.stomp * SCALE) << slot;
        EXPECT_EQ(s.m_health, r.health * SCALE) << slot;
        EXPECT_EQ(s.m_healthLossPerTick, r.lossPerTick) << slot;
    }
}

TEST_F(BattleConfigLevels, NoHealthLossWithoutDegeneration)
{
    Json::Value root = smallFile();
    root["Units"][0]["Damage"]["HealthDegeneratePerTick"] = 0;
    root["Units"].append(unitWithLevels(5000, 1500));
    // A negative rate counts as no degeneration, just like zero, and does not turn into a health
    // gain.
    root["Units"][1]["Damage"]["HealthDegeneratePerTick"] = -3;
    root["Units"].append(unitWithLevels(3, 1500));
    root["Units"][2]["Damage"]["HealthDegeneratePerTick"] = 5; // 3 / 5 = 0 ticks: no loss either
    ASSERT_TRUE(loadConfigJson(root));
    for (int32_t type = 0; type < 3; ++type) {
        for (const UnitLevelStats& slot : BattleConfig::getUnit(type).m_levels) {
            EXPECT_EQ(slot.m_healthLossPerTick, 0) << type;
        }
    }
}

TEST_F(BattleConfigLevels, ZeroGrowthFactorGivesZeroBelowTheBase)
{
    Json::Value root = smallFile();
    // The factor is 65536 * (100 + growth) / 100, so -100 makes it zero. The slots below the base
    // would then divide by zero, and the expected result is 0 instead.
    root["Player"]["Game"]["HealthDmgGrowth"] = -100; // factor 0
    ASSERT_TRUE(loadConfigJson(root));
    EXPECT_EQ(BattleConfig::getGrowthFactor(), 0);
    const UnitConfig& unit = BattleConfig::getUnit(0);
    EXPECT_EQ(unit.m_levels[11].m_health, 0);
    EXPECT_EQ(unit.m_levels[12].m_health, 5000 * SCALE);
    // (x * 0 + 32768) / 65536 = 0 above the base too.
    EXPECT_EQ(unit.m_levels[13].m_health, 0);
}

// The expected slot is 4 * rarity + add * level. Unit 1 at level 8 gives 4 + 2 * 8 = 20. The
// relative level is (level - common base) / add, never below zero: (8 - 3) / 2 = 2. With an add of
// 0, as for rarity 2, the relative level is 0 and the slot stays 8 at any level.
TEST_F(BattleConfigLevels, LevelSlotsAndRelativeLevels)
{
    Json::Value root = smallFile();
    for (int32_t rarity = 0; rarity < 4; ++rarity) {
        Json::Value unit = unitWithLevels(1000 + rarity * 100, 100);
        unit["Meta"]["Rarity"] = rarity;
        root["Units"][rarity] = unit;
    }
    Json::Value odd = unitWithLevels(1000, 100);
    // Without a rarity record the add is 1 and the common base 0, so level 5 gives both slot 5 and
    // relative level 5.
    odd["Meta"]["Rarity"] = 7; // no rarity record: default record, no offset
    root["Units"][4] = odd;
    ASSERT_TRUE(loadConfigJson(root));

    struct Case {
        int32_t unitType, level, slot, relative;
    };
    // Rarity add steps 1, 2, 0, 1; common bases 1, 3, 6, 9.
    const Case cases[] = {
        {0, 0, 0, 0},   {0, 5, 5, 4},    {0, 127, 0, 127}, {1, 0, 4, 0},    {1, 3, 10, 0},
        {1, 8, 20, 2},  {1, 10, 24, 3},  {2, 9, 8, 0},     {3, 12, 24, 3},  {3, 2, 14, 0},
        {4, 5, 5, 5},   {0, -3, -3, 0},  {4, -2, -2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BattleConfig::getLevelSlot(c.unitType, c.level), c.slot) << c.unitType << " " << c.level;
        EXPECT_EQ(BattleConfig::getRelativeLevel(c.unitType, c.level), c.relative) << c.unitType << " " << c.level;
        // Slots outside the table have no element to compare with, and NO_LEVEL has its own
        // expectation after the loop.
        if (c.slot >= 0 && c.slot < BattleConfig::LEVEL_SLOT_COUNT && c.level != BattleConfig::NO_LEVEL) {
            // Comparing addresses proves that the lookup hands out the table's own element, not a
            // copy or a different slot that happens to hold equal numbers.
            EXPECT_EQ(&BattleConfig::getUnitLevelStats(c.unitType, c.level),
                      &BattleConfig::getUnit(c.unitType).m_levels[c.slot]);
        }
    }
    // No card level means the weakest slot, not the base slot.
    EXPECT_EQ(&BattleConfig::getUnitLevelStats(2, 127), &BattleConfig::getUnit(2).m_levels[0]);
    // Level 127 is a marker and is not put through the slot formula. It gives relative level 127
    // but the stats of slot 0, which for a grown unit are lower than those of the base slot.
    EXPECT_NE(BattleConfig::getUnitLevelStats(0, 127).m_health, BattleConfig::getUnit(0).m_levels[12].m_health);
}

// Indexes the tables do not cover give records holding the built-in defaults.
TEST_F(BattleConfigLevels, LookupsOutsideTheTablesGiveDefaults)
{
    ASSERT_TRUE(loadConfigJson(smallFile()));
    const UnitLevelStats defaults;
    // The default record holds unscaled 5000 and 1500, whereas the loaded unit's base slot holds
    // those numbers times 4096, so the two cannot be mistaken for each other even though the file
    // uses the same figures.
    auto isDefault = [&defaults](const UnitLevelStats& s) {
        return s.m_damageTower == defaults.m_damageTower && s.m_health == defaults.m_health &&
               s.m_damageUnit == 0 && s.m_healthLossPerTick == 0;
    };
    // Unit 0 has rarity 0 and an add of 1, so its slot equals its level, and 25 is the first index
    // past the 25 slots.
    EXPECT_TRUE(isDefault(BattleConfig::getUnitLevelStats(0, 25)));      // slot 25
    EXPECT_TRUE(isDefault(BattleConfig::getUnitLevelStats(0, -1)));      // slot -1
    EXPECT_TRUE(isDefault(BattleConfig::getUnitLevelStats(0, INT32_MAX)));
    EXPECT_TRUE(isDefault(BattleConfig::getUnitLevelStats(-1, 0)));
    // The unit index decides before the level does: level 127 would mean slot 0 for an existing
    // unit, but unit 100 is past the table and gives the default record.
    EXPECT_TRUE(isDefault(BattleConfig::getUnitLevelStats(100, 127)));
    EXPECT_EQ(BattleConfig::getUnit(100).m_loaded, 0);
    EXPECT_EQ(BattleConfig::getUnit(-5).m_rarity, 1);
    EXPECT_EQ(BattleConfig::getRarity(4).m_baseLevelAdd, 1);
    EXPECT_TRUE(BattleConfig::getRarity(-1).m_name.isEmpty());
    EXPECT_EQ(BattleConfig::getArenaLevel(22).m_neededPoints, 1);
    EXPECT_EQ(BattleConfig::getPlayerLevel(-1).m_neededExp, 1000000);
    EXPECT_STREQ(BattleConfig::getItem(20).m_name.c_str(), "UNKNOWN");
}

TEST_F(BattleConfigTowerHealth, DefaultGrowth)
{
    ASSERT_TRUE(loadConfigJson(smallFile()));
    // Entry j is the file's 30000 grown j times. The running value is kept unrounded and only the
    // stored one is rounded to tens: 30000 grows to 31500, then to 33075, stored as 33080.
    const int32_t expected[BattleConfig::PLAYER_LEVEL_COUNT] = {
        30000, 31500, 33080, 34730, 36460, 38290, 40200, 42210, 44320, 46540, 48860, 51310, 53870,
        56560, 59390, 62360, 65480, 68750, 72190, 75800, 79590, 83560, 87740, 92130, 96730};
    for (int32_t j = 0; j < BattleConfig::PLAYER_LEVEL_COUNT; ++j) {
        EXPECT_EQ(BattleConfig::getPlayerLevel(j).m_towerHealth, expected[j] * SCALE) << j;
    }
    // Only two entries in the file: the rest read NeededExp 0 but get a health.
    EXPECT_EQ(BattleConfig::getPlayerLevel(0).m_neededExp, 20);
    // Player levels past the end of the file's array are overwritten with 0, unlike arena levels,
    // which keep what they held before the load.
    EXPECT_EQ(BattleConfig::getPlayerLevel(2).m_neededExp, 0);
    EXPECT_EQ(BattleConfig::getPlayerLevel(24).m_neededExp, 0);
}

TEST_F(BattleConfigTowerHealth, GrowthCases)
{
    struct Case {
        int32_t towerHealth, growth;
        int32_t expected[4]; // indices 0..3, unscaled
    };
    // In the 600000 row the value does not fit a signed 20-bit number, so it wraps to 600000 -
    // 1048576 = -448576 before the rounding, which gives (-448576 + 5) / 10 * 10 = -448570. In the
    // 1234 row 1230 is stored, but the next step grows 1234 to 1296 and stores 1300.
    const Case cases[] = {
        {30000, -100, {30000, 0, 30000, 0}}, // factor 0: a zero running value restarts
        {30000, 0, {30000, 30000, 30000, 30000}},
        {1234, 5, {1230, 1300, 1360, 1430}}, // rounded to tens, grown unrounded
        {-4, 5, {0, 0, 0, 0}},               // (-4 + 5) / 10 rounds toward zero
        {-30000, 5, {-29990, -31490, -33070, -34720}},
        {600000, 5, {-448570, -470990, -494530, -519250}}, // the running value keeps 20 bits, signed
        {0, 5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Json::Value root = smallFile();
        root["Player"]["Game"]["TowerHealth"] = c.towerHealth;
        root["Player"]["Game"]["HealthDmgGrowth"] = c.growth;
        ASSERT_TRUE(loadConfigJson(root));
        for (int32_t j = 0; j < 4; ++j) {
            EXPECT_EQ(BattleConfig::getPlayerLevel(j).m_towerHealth, c.expected[j] * SCALE)
                << c.towerHealth << " " << c.growth << " " << j;
        }
    }
}

// Two sets of defaults exist. The built-in ones hold before a load, and the read defaults replace
// them when a file is loaded but a key is absent. The version, for instance, goes from 0 to 1 and
// the minimum sling angle from -3 to 0.9.
TEST_F(BattleConfigUnits, MissingKeysGiveTheReadDefaults)
{
    Json::Value root = smallFile();
    // An empty object still occupies a place in the array, so the record counts as loaded and each
    // of its fields is written.
    root["Units"][0] = Json::Value(Json::objectValue);
    root["Meta"]["Rarities"][0] = Json::Value(Json::objectValue);
    Json::Value item(Json::objectValue);
    root["Items"]["Data"].append(item);
    root.removeMember("Game");
    root.removeMember("Controls");
    root["Player"].removeMember("Mana");
    ASSERT_TRUE(loadConfigJson(root));
    // A missing key or group is normal input. Only a value of the wrong kind or out of range is
    // reported.
    EXPECT_TRUE(m_reports.empty());

    EXPECT_EQ(BattleConfig::getVersion(), 1);
    EXPECT_EQ(BattleConfig::getManaSlots(), 0);
    EXPECT_EQ(BattleConfig::getManaTotal(), 0);
    EXPECT_EQ(BattleConfig::getSlingBottomY(), 0.0f);
    EXPECT_EQ(BattleConfig::getSlingEdgeX(), 0.0f);

    const UnitConfig& unit = BattleConfig::getUnit(0);
    EXPECT_EQ(unit.m_loaded, 1);
    EXPECT_TRUE(unit.m_name.isEmpty());
    EXPECT_EQ(unit.m_type, 0);
    EXPECT_EQ(unit.m_shockwaveResist, 1.0f);
    EXPECT_EQ(unit.m_attackRate, 0.0f);
    EXPECT_EQ(unit.m_shield, 0.0f);
    EXPECT_EQ(unit.m_hitInterval, 60);
    EXPECT_EQ(unit.m_hitDamageImpulse, 0.0f);
    EXPECT_EQ(unit.m_hitAnimDelay, 20);
    EXPECT_EQ(unit.m_hitAnimDelayAudio, 10);
    EXPECT_EQ(unit.m_slingMinAngle, 0.9f);
    EXPECT_EQ(unit.m_slingMaxAngle, 0.7f);
    // With both keys missing the minimum angle is larger than the maximum, so code that uses the
    // pair cannot take their order for granted.
    EXPECT_GT(unit.m_slingMinAngle, unit.m_slingMaxAngle);
    EXPECT_EQ(unit.m_slingMinVelocity, 2.0f);
    EXPECT_EQ(unit.m_slingMaxVelocity, 0.0f);
    EXPECT_EQ(unit.m_slingTrajectorySecs, 6.0f);
    EXPECT_EQ(unit.m_spawnCount, 0);
    EXPECT_EQ(unit.m_availableAtLevel, 0);
    EXPECT_EQ(unit.m_manaCostSlots, 0);
    EXPECT_EQ(unit.m_castingTimeTicks, 0);
    EXPECT_EQ(unit.m_rarity, 0);
    EXPECT_EQ(unit.m_uiHealthBarOffset, 0.05f);
    EXPECT_EQ(unit.m_battleIntensity, 1.0f);
    // The base value reads as 0, and growth and rounding keep 0 in every slot.
    for (const UnitLevelStats& slot : unit.m_levels) {
        EXPECT_EQ(slot.m_health, 0);
        EXPECT_EQ(slot.m_damageTower, 0);
    }

    const RarityConfig& rarity = BattleConfig::getRarity(0);
    // A rarity without a name reads as "Unknown", while a unit or an item without one reads as
    // empty, even though the built-in item name is "UNKNOWN".
    EXPECT_STREQ(rarity.m_name.c_str(), "Unknown");
    EXPECT_EQ(rarity.m_baseLevelCommon, 0);
    EXPECT_EQ(rarity.m_baseLevelAdd, 1);
    EXPECT_EQ(rarity.m_upgradeLevelCount, 10);
    EXPECT_EQ(rarity.m_eventChance, 10);

    const ItemConfig& read = BattleConfig::getItem(0);
    EXPECT_TRUE(read.m_name.isEmpty());
    EXPECT_EQ(read.m_probability, 0);
    EXPECT_EQ(read.m_effectValue, 0);
    EXPECT_EQ(read.m_availableAtLevel, 0);
}

TEST_F(BattleConfigUnits, AttackRateAndImpulse)
{
    struct Case {
        Json::Value attack, impulse;
        float rate, storedImpulse;
    };
    // The stored rate is 1 / Attack, so 4 gives 0.25 and 0.5 gives 2. An attack of zero, negative
    // zero included, gives 0 and not infinity. The impulse loses its fraction toward zero, so 2.9
    // becomes 2 and -2.9 becomes -2.
    const Case cases[] = {
        {0, 0, 0.0f, 0.0f},
        {4, 2.9, 0.25f, 2.0f},
        {0.5, -2.9, 2.0f, -2.0f},
        {-0.0, 7, 0.0f, 7.0f},
        {3, 1e9, 1.0f / 3.0f, 1e9f},
    };
    for (const Case& c : cases) {
        Json::Value root = smallFile();
        root["Units"][0]["Damage"]["Attack"] = c.attack;
        root["Units"][0]["Damage"]["HitDamageImpulse"] = c.impulse;
        ASSERT_TRUE(loadConfigJson(root));
        EXPECT_EQ(BattleConfig::getUnit(0).m_attackRate, c.rate) << c.attack;
        EXPECT_EQ(BattleConfig::getUnit(0).m_hitDamageImpulse, c.storedImpulse) << c.impulse;
    }
}

// The offset depends on the unit type number alone and needs no loaded file. The range from -2 to
// 109 runs past both ends of the 100 unit records to show that numbers outside the table give 0.
TEST_F(BattleConfigUnits, AimOffset)
{
    const std::set<int32_t> raised = {2, 5, 8, 9, 10, 19, 23, 25, 26, 44, 49, 55, 58, 59, 60};
    const std::set<int32_t> lowered = {1, 7, 30, 62};
    for (int32_t type = -2; type < 110; ++type) {
        const float expected = raised.count(type) ? 1.5f : lowered.count(type) ? -2.5f : 0.0f;
        EXPECT_EQ(BattleConfig::getAimOffset(type), expected) << type;
    }
}

TEST_F(BattleConfigUnits, RecordsPastTheArrayKeepTheirContents)
{
    Json::Value root = smallFile();
    root["Units"].append(unitWithLevels(800, 90));
    root["Units"][1]["Name"] = "SECOND";
    ASSERT_TRUE(loadConfigJson(root));
    // This is saved before the second load, so the comparison below can show whether an untouched
    // record was grown or scaled again.
    const int32_t derived = BattleConfig::getUnit(1).m_levels[20].m_health;

    // A load does not clear the tables first. Anyone who needs a shorter file to leave no old
    // records behind has to call resetDefaults before loading, as the fixture does.
    ASSERT_TRUE(loadConfigJson(smallFile())); // one unit only
    EXPECT_STREQ(BattleConfig::getUnit(1).m_name.c_str(), "SECOND");
    // Not derived a second time: the scaled values stay as they were.
    EXPECT_EQ(BattleConfig::getUnit(1).m_levels[20].m_health, derived);
    // Scaling twice would multiply 800 by 4096 * 4096, which no longer fits in 32 bits, so the
    // derivation has to be limited to the records that were just read.
    EXPECT_EQ(BattleConfig::getUnit(1).m_levels[12].m_health, 800 * SCALE);
    // Reloading the same unit derives from the fresh base again.
    EXPECT_EQ(BattleConfig::getUnit(0).m_levels[12].m_health, 5000 * SCALE);
}

TEST_F(BattleConfigUnits, KeptTextFollowsLoads)
{
    const std::string text = writeBattleConfigJson(smallFile());
    ASSERT_TRUE(loadText(text));
    EXPECT_EQ(BattleConfig::getKeptTextLength(), static_cast<int32_t>(text.size()));
    // release drops the stored text, so the reported length goes to 0 until another load succeeds.
    BattleConfig::release();
    EXPECT_EQ(BattleConfig::getKeptTextLength(), 0);
    ASSERT_TRUE(loadText(text));
    // A failed load drops the text of the earlier successful one instead of keeping it.
    EXPECT_FALSE(loadText("{"));
    EXPECT_EQ(BattleConfig::getKeptTextLength(), 0);
}

// jsoncpp's own conversions apply where it has one; nothing is reported.
TEST_F(BattleConfigFaults, ConvertibleValuesFollowJsoncpp)
{
    Json::Value root = smallFile();
    // The conversions cut 3.9 to 3, turn true into 1 and null into 0, and write the number 12 as
    // the text "12". An explicit null is therefore as quiet as a missing key.
    root["Game"]["Version"] = 3.9;
    root["Match"]["PlayTimeSeconds"] = true;
    root["Match"]["CountDownSeconds"] = Json::Value();
    root["Units"][0]["Name"] = 12;
    root["Units"][0]["Sling"]["MaxVelocity"] = 9;
    ASSERT_TRUE(loadConfigJson(root));
    EXPECT_TRUE(m_reports.empty());
    EXPECT_EQ(BattleConfig::getVersion(), 3);
    EXPECT_EQ(BattleConfig::getPlayTimeSeconds(), 1);
    EXPECT_EQ(BattleConfig::getCountDownSeconds(), 0);
    EXPECT_STREQ(BattleConfig::getUnit(0).m_name.c_str(), "12");
    EXPECT_EQ(BattleConfig::getUnit(0).m_slingMaxVelocity, 9.0f);
}

// Values jsoncpp cannot convert, and containers of the wrong kind, take the
// default of the read and are reported with their path; the load goes on.
TEST_F(BattleConfigFaults, WrongTypesUseDefaultsAndReport)
{
    // Each entry breaks one place in an otherwise good file: edit makes the change, path is where
    // the report must point, and check tests both the default that was taken and, in many entries,
    // a neighbouring value that must still be read.
    struct Fault {
        const char* path;
        std::function<void(Json::Value&)> edit;
        std::function<bool()> check;
    };
    // The edit functions capture these two by reference, so they have to stay alive until the loop
    // below has finished.
    const Json::Value array(Json::arrayValue);
    const Json::Value object(Json::objectValue);
    const Fault faults[] = {
        {"Game", [&](Json::Value& r) { r["Game"] = array; }, [] { return BattleConfig::getVersion() == 1; }},
        {"Match.PlayTimeSeconds", [](Json::Value& r) { r["Match"]["PlayTimeSeconds"] = "long"; },
         [] { return BattleConfig::getPlayTimeSeconds() == 0 && BattleConfig::getCountDownSeconds() == 5; }},
        {"Player.Mana", [](Json::Value& r) { r["Player"]["Mana"] = 7; },
         [] { return BattleConfig::getManaSlots() == 0 && BattleConfig::getTowerHealth() == 30000; }},
        {"Player.Game.TowerHealth", [](Json::Value& r) { r["Player"]["Game"]["TowerHealth"] = 3e10; },
         [] { return BattleConfig::getPlayerLevel(0).m_towerHealth == 0; }},
        {"Units[0].Damage.Attack", [](Json::Value& r) { r["Units"][0]["Damage"]["Attack"] = "fast"; },
         [] { return BattleConfig::getUnit(0).m_attackRate == 0.0f; }},
        {"Units[0].Damage.HitInterval",
         [](Json::Value& r) { r["Units"][0]["Damage"]["HitInterval"] = Json::Value(Json::UInt(4294967295u)); },
         [] { return BattleConfig::getUnit(0).m_hitInterval == 60; }},
        {"Units[0].Damage", [](Json::Value& r) { r["Units"][0]["Damage"] = "x"; },
         [] { return BattleConfig::getUnit(0).m_hitAnimDelay == 20 && BattleConfig::getUnit(0).m_shield == 0.0f; }},
        {"Units[0].Sling.MinAngle", [&](Json::Value& r) { r["Units"][0]["Sling"]["MinAngle"] = object; },
         [] { return BattleConfig::getUnit(0).m_slingMinAngle == 0.9f; }},
        {"Units[0].Sling.TrajectorySecs", [](Json::Value& r) { r["Units"][0]["Sling"]["TrajectorySecs"] = 1e300; },
         [] { return BattleConfig::getUnit(0).m_slingTrajectorySecs == 6.0f; }},
        {"Units[0].Levels.Health", [&](Json::Value& r) { r["Units"][0]["Levels"]["Health"] = array; },
         [] {
             // One bad stat reads as 0 and stays 0 through all slots, while the other stats of the
             // same unit are still read and scaled.
             return BattleConfig::getUnit(0).m_levels[12].m_health == 0 &&
                    BattleConfig::getUnit(0).m_levels[12].m_damageTower == 1500 * SCALE;
         }},
        {"Units[0].Name", [&](Json::Value& r) { r["Units"][0]["Name"] = object; },
         [] { return BattleConfig::getUnit(0).m_name.isEmpty() && BattleConfig::getUnit(0).m_type == 1; }},
        {"Units[0]", [](Json::Value& r) { r["Units"][0] = 5; },
         [] {
             // An entry that is not an object is treated like an empty one: it counts as loaded
             // and takes the read defaults. If Units itself is not an array, no record is touched
             // and m_loaded stays 0.
             const UnitConfig& u = BattleConfig::getUnit(0);
             return u.m_loaded == 1 && u.m_slingMinAngle == 0.9f && u.m_spawnCount == 0 && u.m_levels[12].m_health == 0;
         }},
        {"Units", [](Json::Value& r) { r["Units"] = statictest::parse(R"({"a": 1})"); },
         [] { return BattleConfig::getUnit(0).m_loaded == 0 && BattleConfig::getManaSlots() == 8; }},
        {"Meta", [](Json::Value& r) { r["Meta"] = "x"; },
         [] {
             // With Meta unusable the rarity records keep their built-in contents, but the player
             // levels are still written: no needed experience, and a tower health derived from the
             // Player group.
             return BattleConfig::getRarity(0).m_name.isEmpty() && BattleConfig::getPlayerLevel(0).m_neededExp == 0 &&
                    BattleConfig::getPlayerLevel(1).m_towerHealth == 31500 * SCALE;
         }},
        {"Meta.Rarities[1].BaseLevelAdd", [](Json::Value& r) { r["Meta"]["Rarities"][1]["BaseLevelAdd"] = "2"; },
         [] { return BattleConfig::getRarity(1).m_baseLevelAdd == 1 && BattleConfig::getRarity(1).m_eventChance == 20; }},
        {"Meta.Rarities[2].Name", [&](Json::Value& r) { r["Meta"]["Rarities"][2]["Name"] = array; },
         [] { return std::string(BattleConfig::getRarity(2).m_name.c_str()) == "Unknown"; }},
        {"Meta.PlayerLevels", [](Json::Value& r) { r["Meta"]["PlayerLevels"] = "levels"; },
         [] {
             // The tower health does not depend on this array, so level 24 still reaches the full
             // 96730.
             return BattleConfig::getPlayerLevel(0).m_neededExp == 0 &&
                    BattleConfig::getPlayerLevel(24).m_towerHealth == 96730 * SCALE;
         }},
        {"Meta.PlayerLevels[1]", [](Json::Value& r) { r["Meta"]["PlayerLevels"][1] = 60; },
         [] { return BattleConfig::getPlayerLevel(0).m_neededExp == 20 && BattleConfig::getPlayerLevel(1).m_neededExp == 0; }},
        {"Meta.ArenaLevels[0].NeededPoints", [](Json::Value& r) { r["Meta"]["ArenaLevels"][0]["NeededPoints"] = -1e12; },
         [] { return BattleConfig::getArenaLevel(0).m_neededPoints == 0 && BattleConfig::getArenaLevel(1).m_neededPoints == 300; }},
        {"Items.Data[0].Probability",
         [](Json::Value& r) {
             // Data is an empty array in the small file, and writing to index 0 creates the entry.
             // The probability 1e20 does not fit in 32 bits and reads as 0, while the effect value
             // beside it is kept.
             r["Items"]["Data"][0]["Name"] = "A";
             r["Items"]["Data"][0]["Probability"] = 1e20;
             r["Items"]["Data"][0]["EffectValue"] = 9;
         },
         [] { return BattleConfig::getItem(0).m_probability == 0 && BattleConfig::getItem(0).m_effectValue == 9; }},
        {"Items.Data", [](Json::Value& r) { r["Items"]["Data"] = 3; },
         [] { return std::string(BattleConfig::getItem(0).m_name.c_str()) == "UNKNOWN"; }},
        {"Controls.Sling.EdgeX", [](Json::Value& r) { r["Controls"]["Sling"]["EdgeX"] = "wide"; },
         [] { return BattleConfig::getSlingEdgeX() == 0.0f && BattleConfig::getSlingBottomY() == -6.5f; }},
    };
    for (const Fault& fault : faults) {
        // Records the broken file does not write would otherwise still hold the previous entry's
        // values, and several checks expect the built-in contents.
        BattleConfig::resetDefaults();
        m_reports.clear();
        Json::Value root = smallFile();
        fault.edit(root);
        ASSERT_TRUE(loadConfigJson(root)) << fault.path;
        EXPECT_TRUE(fault.check()) << fault.path;
        // A container of the wrong kind counts as one fault. The keys that would have been inside
        // it take their defaults without a report of their own.
        ASSERT_EQ(m_reports.size(), 1u) << fault.path;
        EXPECT_NE(m_reports[0].find("GameSettings"), std::string::npos) << m_reports[0];
        // The path starts on a new line of the report, so the search includes the line break. It
        // matches only the beginning of that line: looking for "Units" would also accept
        // "Units[0]".
        EXPECT_NE(m_reports[0].find(std::string("\n") + fault.path), std::string::npos) << m_reports[0];
    }
}

// A text that is not a JSON object changes nothing and drops the kept copy.
TEST_F(BattleConfigFaults, UnreadableTextKeepsEveryValue)
{
    ASSERT_TRUE(loadConfigJson(smallFile()));
    // Nesting this deep exceeds the parser's depth limit. The load must answer with false and a
    // report, not let an exception or a stack overflow through.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // The list mixes broken syntax with valid JSON whose root is not an object. Both kinds must be
    // refused before any value is written.
    const std::string texts[] = {"", "{", "{\"Game\": }", "[1, 2]", "5", "\"text\"", "null", deep};
    for (const std::string& text : texts) {
        m_reports.clear();
        EXPECT_FALSE(loadText(text)) << text.substr(0, 20);
        ASSERT_EQ(m_reports.size(), 1u) << text.substr(0, 20);
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(m_reports[0].rfind("GameSettings ", 0), 0u) << m_reports[0];
        EXPECT_EQ(BattleConfig::getKeptTextLength(), 0);
        // These are the numbers of the first, successful load. Refused text does not bring back
        // the built-in defaults.
        EXPECT_EQ(BattleConfig::getVersion(), 3);
        EXPECT_EQ(BattleConfig::getPlayTimeSeconds(), 150);
        EXPECT_EQ(BattleConfig::getUnit(0).m_levels[12].m_health, 5000 * SCALE);
    }
    // A null text with any length is the empty text.
    EXPECT_FALSE(BattleConfig::load(nullptr, 12));
    // The text alone would be a valid empty object, so it is the negative length that must be
    // refused.
    EXPECT_FALSE(BattleConfig::parse("{}", -1));
    EXPECT_EQ(BattleConfig::getVersion(), 3);
}

// Arrays longer than their tables are cut at the table size and reported.
TEST_F(BattleConfigFaults, TooManyEntriesAreCut)
{
    Json::Value root = smallFile();
    // Together with the unit already in the file this makes 101 entries, one more than the table
    // holds. The rarities, arena levels and items are likewise one too long.
    for (int32_t i = 1; i < 101; ++i) {
        root["Units"][i] = unitWithLevels(100 + i, 10);
    }
    root["Meta"]["Rarities"][4] = statictest::parse(R"({"Name": "Mythic"})");
    for (int32_t i = 2; i < 23; ++i) {
        root["Meta"]["ArenaLevels"][i]["NeededPoints"] = i * 100;
    }
    for (int32_t i = 0; i < 21; ++i) {
        root["Items"]["Data"][i]["Name"] = "I" + std::to_string(i);
    }
    for (int32_t i = 2; i < 30; ++i) {
        root["Meta"]["PlayerLevels"][i]["NeededExp"] = i; // always read up to 25, no fault
    }
    ASSERT_TRUE(loadConfigJson(root));
    // Each cut array gives one report, not one for each surplus entry, and the order follows the
    // order in which the groups are read. A change to that reading order has to be repeated in the
    // four lines below.
    ASSERT_EQ(m_reports.size(), 4u);
    EXPECT_NE(m_reports[0].find("\nUnits"), std::string::npos);
    EXPECT_NE(m_reports[1].find("\nMeta.Rarities"), std::string::npos);
    EXPECT_NE(m_reports[2].find("\nMeta.ArenaLevels"), std::string::npos);
    EXPECT_NE(m_reports[3].find("\nItems.Data"), std::string::npos);
    // The last unit that fits was built with 100 + 99 = 199 health, which shows that the surplus
    // is taken off the end.
    EXPECT_EQ(BattleConfig::getUnit(99).m_levels[12].m_health, 199 * SCALE);
    EXPECT_STREQ(BattleConfig::getItem(19).m_name.c_str(), "I19");
    EXPECT_EQ(BattleConfig::getArenaLevel(21).m_neededPoints, 2100);
    EXPECT_EQ(BattleConfig::getPlayerLevel(24).m_neededExp, 24);
}

namespace {


// The two shifts add up to 32, so no bit is lost: 0x2000 becomes 1, and 1 becomes 0x80000. The
// helper prepares state words so that the generator's own rotation turns them back into the wanted
// number.
uint32_t rotateRight13(uint32_t value)
{
    return (value >> 13) | (value << 19);
}

// A generator whose next two draws return first and second exactly.
BattleRandom drawing(uint32_t first, uint32_t second)
{
    // The state is zeroed so that the words not set below contribute nothing to the two draws. The
    // first 8 bytes are a header of two words, and the 32-bit state words follow, which puts s[10]
    // at byte 8 + 10 * 4.
    uint8_t state[BattleRandom::STATE_SIZE] = {};
    kvtest::putWord(state, 0);
    kvtest::putWord(state + 4, 7);
    kvtest::putWord(state + 8, rotateRight13(first));       // s[0]; s[7] is 0
    kvtest::putWord(state + 8 + 40, rotateRight13(second)); // s[10]; s[6] is 0
    BattleRandom random;
    EXPECT_TRUE(random.readState(state));
    return random;
}

// Counts how many numbers were drawn between two generator states by advancing a copy of the
// earlier one until the states are equal. It recognises 0 to 3 draws and gives -1 beyond that.
// Neither argument is changed.
int32_t drawsUsed(const BattleRandom& before, const BattleRandom& after)
{
    BattleRandom probe = before;
    for (int32_t n = 0; n < 4; ++n) {
        if (probe == after) {
            return n;
        }
        probe.next();
    }
    return -1;
}

// Rarity chances 10, 20, 30, 40. Items: 0 (rarity 0, p 10), 1 (rarity 0,
// p 30), 2 (rarity 1, p 5), 3 (rarity 3, p 7, level 5), 10 and 11 (rarity 2,
// level 0), 16 (rarity 2, level 0, never scanned); all others unavailable.
Json::Value drawFile()
{
    Json::Value root = smallFile();
    Json::Value& data = root["Items"]["Data"];
    // Every item is written first, unavailable by default. Left out, the keys would read as level
    // 0 and rarity 0, and those items would join the candidates for rarity 0.
    for (int32_t i = 0; i < BattleConfig::ITEM_COUNT; ++i) {
        data[i]["Name"] = "ITEM" + std::to_string(i);
        data[i]["Probability"] = 1;
        data[i]["Rarity"] = 0;
        data[i]["AvailableAtLevel"] = -1;
    }
    auto set = [&data](int32_t i, int32_t rarity, int32_t probability, int32_t level) {
        data[i]["Rarity"] = rarity;
        data[i]["Probability"] = probability;
        data[i]["AvailableAtLevel"] = level;
    };
    set(0, 0, 10, 0);
    set(1, 0, 30, 0);
    set(2, 1, 5, 0);
    set(3, 3, 7, 5);
    set(10, 2, 50, 0);
    set(11, 2, 50, 0);
    set(16, 2, 50, 0);
    return root;
}

} // namespace

// The arguments are level, rarity, the exclusion flag and an optional output array. Candidates
// must match the rarity and be available at the level, and they are copied out in index order,
// which the weighted draw depends on.
TEST_F(BattleConfigItems, CollectScansTheFirstSixteenInOrder)
{
    ASSERT_TRUE(loadConfigJson(drawFile()));
    ItemConfig found[BattleConfig::DRAWN_ITEM_COUNT];
    ASSERT_EQ(BattleConfig::collectItems(0, 0, false, found), 2);
    EXPECT_EQ(found[0].m_index, 0);
    EXPECT_EQ(found[1].m_index, 1);
    EXPECT_STREQ(found[1].m_name.c_str(), "ITEM1");
    EXPECT_EQ(found[1].m_probability, 30);
    ASSERT_EQ(BattleConfig::collectItems(0, 2, false, found), 2); // 10 and 11, not 16
    EXPECT_EQ(found[0].m_index, 10);
    EXPECT_EQ(found[1].m_index, 11);
    // The flag takes out items 10 and 11, the only candidates of rarity 2. A null output is
    // accepted when just the count is wanted.
    EXPECT_EQ(BattleConfig::collectItems(0, 2, true, nullptr), 0);
    // Item 3 becomes available at level 5, so level 4 finds nothing and level 5 includes it.
    EXPECT_EQ(BattleConfig::collectItems(4, 3, false, nullptr), 0);
    EXPECT_EQ(BattleConfig::collectItems(5, 3, false, nullptr), 1);
    // The unavailable items carry level -1, so a bare comparison of levels would let them in here.
    // They must stay out even when the player's level is -1 too.
    EXPECT_EQ(BattleConfig::collectItems(-1, 0, false, nullptr), 0);
}

TEST_F(BattleConfigItems, DrawsPickByWeightAndConsumeTwoNumbers)
{
    ASSERT_TRUE(loadConfigJson(drawFile()));
    struct Case {
        int32_t level;
        bool exclude;
        uint32_t first, second;
        int32_t rarity, item;
    };
    // Level 0 with exclude: rarities 0 and 1 take part, S = 30.
    // Level 0 without: rarity 2 too, S = 60. Level 5 with exclude: S = 70.
    const Case cases[] = {
        {0, true, 9, 39, 0, 1},
        {0, true, 39, 9, 0, 0},   // 39 mod 30 = 9
        {0, true, 10, 0, 1, 2},
        {0, true, 29, 123, 1, 2},
        {0, false, 30, 49, 2, 10},
        {0, false, 59, 50, 2, 11},
        {5, true, 30, 6, 3, 3},
        {5, true, 29, 40, 1, 2},
        {0, true, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, 2}, // 4294967295 mod 30 = 15
    };
    for (const Case& c : cases) {
        BattleRandom random = drawing(c.first, c.second);
        const BattleRandom start = random;
        EXPECT_EQ(BattleConfig::drawItemRarity(c.level, random, c.exclude), c.rarity) << c.first;
        EXPECT_EQ(drawsUsed(start, random), 1);
        // The generator goes back to its start, so drawItem has to make the same rarity draw
        // itself and then one more for the item.
        random = start;
        EXPECT_EQ(BattleConfig::drawItem(c.level, random, c.exclude), c.item) << c.first << " " << c.second;
        EXPECT_EQ(drawsUsed(start, random), 2);
    }
}

TEST_F(BattleConfigItems, FailedDrawsConsumeWhatTheyReached)
{
    Json::Value root = drawFile();
    // The item still counts as a candidate, so rarity 1 keeps its share of the first draw, and the
    // failure comes only at the second.
    root["Items"]["Data"][2]["Probability"] = 0; // rarity 1's only item weighs nothing
    ASSERT_TRUE(loadConfigJson(root));

    // No rarity has candidates below level 0: nothing drawn.
    BattleRandom random = drawing(1, 2);
    BattleRandom start = random;
    // Failure before the first draw must leave the generator untouched. If two sides run the same
    // generator, one extra number here would shift everything drawn later.
    EXPECT_EQ(BattleConfig::drawItem(-1, random, false), -1);
    EXPECT_EQ(BattleConfig::drawItemRarity(-1, random, false), -1);
    EXPECT_EQ(drawsUsed(start, random), 0);

    // Rarity 1 drawn, then a zero weight sum: the raw second draw never fits.
    random = drawing(15, 0);
    start = random;
    EXPECT_EQ(BattleConfig::drawItem(0, random, true), -1);
    EXPECT_EQ(drawsUsed(start, random), 2);

    // Chances summing to 0 draw nothing either.
    root["Meta"]["Rarities"][0]["EventChance"] = 5;
    // With the exclusion flag set, only rarities 0 and 1 take part at level 0, and 5 + -5 is 0.
    // Without the flag, rarity 2 would bring its 30 and the sum would not vanish.
    root["Meta"]["Rarities"][1]["EventChance"] = -5;
    ASSERT_TRUE(loadConfigJson(root));
    random = drawing(1, 2);
    start = random;
    EXPECT_EQ(BattleConfig::drawItem(0, random, true), -1);
    EXPECT_EQ(drawsUsed(start, random), 0);
}

// The sample configuration as the content loader gets it: from pack slot 4.
class BattleConfigSample : public BattleConfigTest {
protected:
    void SetUp() override
    {
        // The base part goes first, so the defaults are reset and the observer is listening before
        // the sample is loaded.
        BattleConfigTest::SetUp();
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("live.bin", f::ResourcePack::SlotLive), 0) << KV_BUILD_DATA_DIR;
        f::ResourceStream stream = f::ResourcePack::openResource("/logic/settings.json", f::ResourcePack::SlotLive);
        ASSERT_FALSE(stream.isEmpty());
        // The string is sized to the resource beforehand because read fills its buffer directly.
        // The exact length matters, as the loader is given the string's size.
        m_text.resize(stream.getSize());
        ASSERT_EQ(stream.read(m_text.data(), stream.getSize()), stream.getSize());
        ASSERT_TRUE(loadText(m_text));
        // The message is evaluated only if the assertion fails, so m_reports[0] is not touched
        // while the vector is empty.
        ASSERT_TRUE(m_reports.empty()) << m_reports[0];
    }
    void TearDown() override
    {
        // The directory is reset before the base class takes down the observer and the values, the
        // reverse of SetUp.
        f::File::setBundleDirectory(nullptr);
        BattleConfigTest::TearDown();
    }

    packtest::PackDir m_dir;
    std::string m_text;
};

TEST_F(BattleConfigSample, SettingsAndTables)
{
    EXPECT_EQ(BattleConfig::getVersion(), 1);
    EXPECT_EQ(BattleConfig::getPlayTimeSeconds(), 180);
    EXPECT_EQ(BattleConfig::getCountDownSeconds(), 4);
    EXPECT_EQ(BattleConfig::getExtraManaTimeSeconds(), 60);
    EXPECT_EQ(BattleConfig::getSuddenDeathTimeSeconds(), 90);
    EXPECT_EQ(BattleConfig::getManaSlots(), 10);
    EXPECT_EQ(BattleConfig::getManaTotal(), 10000);
    EXPECT_EQ(BattleConfig::getManaInitiallyFilledSlots(), 5);
    EXPECT_EQ(BattleConfig::getSlingBottomY(), -7.25f);
    EXPECT_EQ(BattleConfig::getSlingEdgeX(), 10.5f);
    EXPECT_EQ(BattleConfig::getGrowthFactor(), 68812);
    EXPECT_EQ(BattleConfig::getPlayerLevel(0).m_towerHealth, 600 * SCALE);
    EXPECT_EQ(BattleConfig::getPlayerLevel(1).m_towerHealth, 630 * SCALE);
    // The running value grows from 600 to 630 and then to 661, which is stored as 660.
    EXPECT_EQ(BattleConfig::getPlayerLevel(2).m_towerHealth, 660 * SCALE);
    EXPECT_EQ(BattleConfig::getPlayerLevel(24).m_towerHealth, 1930 * SCALE);

    const UnitConfig& archer = BattleConfig::getUnit(1);
    EXPECT_STREQ(archer.m_name.c_str(), "TID_UNIT_TWIG_ARCHER");
    EXPECT_EQ(archer.m_type, 1);
    EXPECT_EQ(archer.m_spawnCount, 3);
    EXPECT_EQ(archer.m_attackRate, 0.8f);
    EXPECT_EQ(BattleConfig::getUnit(49).m_spawnUnit, 5);
    EXPECT_EQ(BattleConfig::getUnit(63).m_loaded, 1);
    EXPECT_EQ(BattleConfig::getUnit(72).m_loaded, 1);
    // The sample fills records 0 to 72, so this is the first one left at its defaults, and the
    // loop below ends just before it.
    EXPECT_EQ(BattleConfig::getUnit(73).m_loaded, 0);
    EXPECT_STREQ(BattleConfig::getRarity(3).m_name.c_str(), "Legendary");
    EXPECT_EQ(BattleConfig::getRarity(0).m_eventChance, 50);
    EXPECT_STREQ(BattleConfig::getItem(19).m_name.c_str(), "TID_ITEM_19");
    EXPECT_EQ(BattleConfig::getItem(19).m_index, 19);

    // Every loaded unit: positive stats, slots in order, rounded to tens.
    for (int32_t type = 0; type < 73; ++type) {
        const UnitConfig& unit = BattleConfig::getUnit(type);
        EXPECT_EQ(unit.m_spawnCount >= 1, true) << type;
        for (int32_t slot = 0; slot < BattleConfig::LEVEL_SLOT_COUNT; ++slot) {
            const UnitLevelStats& s = unit.m_levels[slot];
            EXPECT_GT(s.m_health, 0) << type;
            // The base slot keeps the file's own number, which need not be a multiple of ten. In
            // the other slots a rounded value times 4096 is divisible by 40960.
            if (slot != BattleConfig::BASE_LEVEL_SLOT) {
                EXPECT_EQ(s.m_health % (10 * SCALE), 0) << type << " " << slot;
                EXPECT_EQ(s.m_damageTower % (10 * SCALE), 0) << type << " " << slot;
            }
            if (slot > 0) {
                // Neighbouring slots may be equal, because rounding to tens can hide the growth of
                // a small value.
                EXPECT_GE(s.m_health, unit.m_levels[slot - 1].m_health) << type << " " << slot;
            }
            // The loss must be non-zero exactly when the unit degenerates. This also requires the
            // sample's degenerating units to have enough health to last at least one tick, since a
            // lifetime of 0 gives no loss.
            EXPECT_EQ(s.m_healthLossPerTick != 0, unit.m_healthDegeneratePerTick > 0) << type;
        }
    }
}

// The battle configuration and the static tables read the same file: the
// unit numbering, rarities, levels and items agree.
TEST_F(BattleConfigSample, AgreesWithTheStaticTables)
{
    // This fills a second set of static tables beside BattleConfig, and they are unloaded at the
    // end so that later tests do not find them.
    ASSERT_TRUE(statictest::loadSample());
    // The comparison covers the first 64 unit types, although the battle configuration holds 73
    // loaded ones.
    for (int32_t type = 0; type < 64; ++type) {
        const LogicUnitData* data = LogicStaticData::getUnit(type);
        ASSERT_NE(data, nullptr) << type;
        const UnitConfig& unit = BattleConfig::getUnit(type);
        EXPECT_TRUE(unit.m_name.equals(data->m_name)) << type;
        EXPECT_EQ(unit.m_rarity, data->m_rarity) << type;
        EXPECT_EQ(unit.m_availableAtLevel, data->m_availableAtLevel) << type;
    }
    for (int32_t r = 0; r < BattleConfig::RARITY_COUNT; ++r) {
        const LogicRarityData& data = *LogicStaticData::getRarity(r);
        EXPECT_TRUE(BattleConfig::getRarity(r).m_name.equals(data.m_name)) << r;
        EXPECT_EQ(BattleConfig::getRarity(r).m_baseLevelCommon, data.m_baseLevelCommon) << r;
        EXPECT_EQ(BattleConfig::getRarity(r).m_baseLevelAdd, data.m_baseLevelAdd) << r;
    }
    for (int32_t a = 0; a < BattleConfig::ARENA_LEVEL_COUNT; ++a) {
        EXPECT_EQ(BattleConfig::getArenaLevel(a).m_neededPoints, LogicStaticData::getArena(a)->m_neededPoints) << a;
    }
    for (int32_t j = 0; j < BattleConfig::PLAYER_LEVEL_COUNT; ++j) {
        EXPECT_EQ(BattleConfig::getPlayerLevel(j).m_neededExp, LogicStaticData::getPlayerLevelNeededExp(j)) << j;
    }
    // Equal counts are required first, because the loop asks the static tables for every index up
    // to ITEM_COUNT.
    ASSERT_EQ(LogicStaticData::getItemCount(), BattleConfig::ITEM_COUNT);
    for (int32_t i = 0; i < BattleConfig::ITEM_COUNT; ++i) {
        EXPECT_EQ(BattleConfig::getItem(i).m_availableAtLevel, LogicStaticData::getItemAvailableAtLevel(i)) << i;
    }
    LogicStaticData::unload();
}

TEST_F(BattleConfigSample, ExcludedAndLateItemsAreNeverDrawn)
{
    BattleRandom random;
    // The fixed seed makes the 3000 draws the same in each run, so an item that goes missing
    // points to a change in the rules or the data and not to chance.
    random.setSeed(2024);
    std::set<int32_t> seen;
    std::set<int32_t> seenExcluding;
    for (int32_t k = 0; k < 3000; ++k) {
        // The level runs from 10 to 24 and the flag follows the parity of k. Since 15 is odd, the
        // two cycles meet in all 30 combinations, 100 times each.
        const int32_t level = 10 + k % 15;
        const BattleRandom before = random;
        const int32_t item = BattleConfig::drawItem(level, random, k % 2 == 0);
        ASSERT_NE(item, -1);
        ASSERT_EQ(drawsUsed(before, random), 2);
        (k % 2 == 0 ? seenExcluding : seen).insert(item);
    }
    EXPECT_EQ(seenExcluding.count(10) + seenExcluding.count(11), 0u);
    // Items 10 and 11 must turn up without the flag. Otherwise their absence above would prove
    // nothing about the exclusion.
    EXPECT_EQ(seen.count(10), 1u);
    EXPECT_EQ(seen.count(11), 1u);
    // These four lie beyond the sixteen items that the draw scans, so the level makes no
    // difference to them.
    for (int32_t late = 16; late < 20; ++late) {
        EXPECT_EQ(seen.count(late) + seenExcluding.count(late), 0u) << late;
    }
    // Unavailable items (level -1) never come either.
    EXPECT_EQ(seen.count(0) + seen.count(14), 0u);
}

using BattleConfigDigest = BattleConfigSample;

// FNV-1a over every derived value of the sample and a long run of draws.
TEST_F(BattleConfigDigest, DerivedValuesAndDrawsOfTheSample)
{
    statictest::Digest digest;
    // All unit records are included, also the unloaded ones, which contribute their unscaled
    // defaults. FNV-1a depends on order, so the sequence of the loops and of the fields is part of
    // the expected number.
    for (int32_t type = 0; type < BattleConfig::UNIT_COUNT; ++type) {
        for (const UnitLevelStats& s : BattleConfig::getUnit(type).m_levels) {
            for (int32_t v : {s.m_damageTower, s.m_damageUnit, s.m_damageSpecial, s.m_damageUnitCritical, s.m_damageArea,
                              s.m_damageStomp, s.m_health, s.m_healthLossPerTick}) {
                digest.add(v);
            }
        }
    }
    for (int32_t j = 0; j < BattleConfig::PLAYER_LEVEL_COUNT; ++j) {
        digest.add(BattleConfig::getPlayerLevel(j).m_towerHealth);
    }
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        // One generator runs through all levels of a seed. A draw that takes one number more or
        // less therefore changes everything after it and shows up in the digest, even if its own
        // result was right.
        BattleRandom random;
        random.setSeed(seed);
        // Level -1 is included to cover the failing draws, which return -1 and consume nothing.
        for (int32_t level = -1; level < 25; ++level) {
            digest.add(BattleConfig::drawItem(level, random, false));
            digest.add(BattleConfig::drawItem(level, random, true));
            digest.add(BattleConfig::drawItemRarity(level, random, level % 2 == 0));
        }
    }
    // The digest tells only that something changed, not what. The tests with written-out tables
    // are the place to find the cause before this number is replaced, and a change to the sample
    // data alters it as well.
    EXPECT_EQ(digest.value(), 0x698d6024u);
}

// A unit shown beside another takes its level from the first unit's rarity
// row, by the second's rarity.
TEST_F(BattleConfigUnits, DisplayLevelOfAUnitBesideAnother)
{
    Json::Value root = smallFile();
    // Unit 0 is already in the file, so the appended units land at indexes 1 and 2, and each
    // unit's index equals its rarity.
    for (int rarity : {1, 2}) {
        root["Units"].append(unitWithLevels(100, 10));
        root["Units"][rarity]["Meta"]["Rarity"] = rarity;
    }
    ASSERT_TRUE(loadConfigJson(root));
    struct Case {
        int32_t unit, level, other, shown;
    };
    // Rare row: common base 3, rare base 1, 2 a level; common row: 1, 0, 1.
    const Case cases[] = {{1, 5, 0, 13}, {1, 5, 1, 11}, {1, 5, 2, 0}, {0, 4, 1, 4},
                          {0, 0, 0, 1},  {1, 127, 2, 127}, {2, 3, 0, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(LogicStaticData::getUnitDisplayLevel(c.unit, c.level, c.other), c.shown)
            << c.unit << " " << c.level << " " << c.other;
    }
}
