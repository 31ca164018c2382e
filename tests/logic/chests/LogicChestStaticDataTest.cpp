/*
 * Checks the chest arithmetic that joins the static tables with the state of a single chest, and
 * the tick countdown of the timer behind unlocking. The chest test loads a minimal settings text
 * into the global tables and then asks for card count, gold range and skip cost while the chest
 * moves from waiting to unlocking. Survival and tutorial chests follow, whose numbers don't come
 * from those table rows.
 */
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/chests/LogicChest.h"
#include "logic/time/LogicTimer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Arena 0 gives 7 cards for every chest type; chest type 3 pays 2..4 gold a card.
const char* const kSettings = R"({
    "Meta": {"ArenaLevels": [{"Name": "a", "NeededPoints": 0, "RewardExp": 0, "ChestPriceMul": 0,
                               "DonateRequestSize": 0, "DonateCountCommon": 0, "DonateCountRare": 0,
                               "DonateDailyLimit": 0, "ChestRewardMul": 0, "BattleRewardGold": 0,
                               "MatchMinTrophyDelta": 0, "MatchMaxTrophyDelta": 0, "MatchMaxSeconds": 0,
                               "CardCountPerLevelChest": [7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7]}],
             "PlayerLevels": [], "ProgressRewards": [], "BattleChests": [], "Rarities": [],
             "Chests": [CHEST, CHEST, CHEST, {"Id": 3, "Name": "c", "RandomSpells": 0, "LegendaryChance": 0, "EpicChance": 0,
                         "RareChance": 0, "MinGoldPerCard": 2, "MaxGoldPerCard": 4, "MinGems": 0, "MaxGems": 0,
                         "GemChance": 0, "DifferentSpellCount": 0, "DifferentSpellCountMaxEpic": 0}]},
    "Globals": {"Device": {"DeviceLinkCodeLength": 8}},
    "Achievements": {"DefsUnit": [], "DefsGlobal": [], "Achs": []},
    "Shop": [], "Units": [], "Items": {"Data": []}, "Regions": []})";

// The tables are global, so they are unloaded after each test; otherwise the small settings text
// would still be in place for whatever runs next in the same process.
class StaticDataLogicChest : public ::testing::Test {
protected:
    void TearDown() override { LogicStaticData::unload(); }
};

} // namespace

TEST_F(StaticDataLogicChest, CalculationsReadTheHomesChest)
{
    // Chest types 0..2 pay one gold a card.
    std::string settings = kSettings;
    const std::string chest = R"({"Id": 0, "Name": "c", "RandomSpells": 0, "LegendaryChance": 0, "EpicChance": 0,
        "RareChance": 0, "MinGoldPerCard": 1, "MaxGoldPerCard": 1, "MinGems": 0, "MaxGems": 0, "GemChance": 0,
        "DifferentSpellCount": 0, "DifferentSpellCountMaxEpic": 0})";
    // Each pass replaces the first placeholder left. The inserted text has no upper-case CHEST of
    // its own, so the search moves on to the next one, and after three passes the settings are
    // valid JSON.
    for (int i = 0; i < 3; ++i) {
        settings.replace(settings.find("CHEST"), 5, chest);
    }
    ASSERT_TRUE(LogicStaticData::loadFromTexts(R"({"Challenges": {"SP": {}}, "ClanChest": {"Chests": [{"Id": 1, "ChestId": 5, "Name": "clan"}]}})", "{}", settings.c_str())) << LogicStaticData::getLoadError();

    LogicChest battleChest(1, 3, 0);
    battleChest.setBoost(100);
    // Boost 100 doubles the 7 cards of the arena to 14. The gold range follows the boosted count:
    // 14 * 2 = 28 and 14 * 4 = 56.
    EXPECT_EQ(LogicStaticData::getChestCardCountOf(battleChest), 14);
    EXPECT_EQ(LogicStaticData::getChestMinGoldOf(battleChest), 28);
    EXPECT_EQ(LogicStaticData::getChestMaxGoldOf(battleChest), 56);

    // Not started: the full unlock time (boost 100 -> 10800 s, 15 diamonds).
    EXPECT_EQ(battleChest.getUnlockSeconds(), 10800);
    EXPECT_EQ(LogicStaticData::getChestSkipCost(&battleChest), 15);
    // Unlocking: what remains of the timer.
    battleChest.startTimer(1440, -1);
    EXPECT_TRUE(battleChest.isUnlocking());
    EXPECT_EQ(battleChest.getRemainingUnlockSeconds(), 1440);
    // Both costs fit one diamond per 720 seconds: 10800 / 720 = 15 for the full time and 1440 /
    // 720 = 2 here.
    EXPECT_EQ(LogicStaticData::getChestSkipCost(&battleChest), 2);

    LogicChest survivalChest(10, 3, 0);
    survivalChest.setSurvival(true, 123);
    survivalChest.setCrownCount(5);
    // A survival chest takes its card count from the crowns and its gold from the value set on it,
    // so neither the 7 cards nor the 2..4 gold of type 3 apply.
    EXPECT_EQ(LogicStaticData::getChestCardCountOf(survivalChest), 5);
    EXPECT_EQ(LogicStaticData::getChestMaxGoldOf(survivalChest), 123);

    LogicChest tutorial(1, 0, 4);
    // The tutorial numbers are built in: the table would give 7 cards at one gold each, but level
    // 4 holds 4 cards and 14 gold. There is no wait to skip, hence cost 0.
    EXPECT_EQ(LogicStaticData::getChestCardCountOf(tutorial), 4);
    EXPECT_EQ(LogicStaticData::getChestMinGoldOf(tutorial), 14);
    EXPECT_EQ(LogicStaticData::getChestSkipCost(&tutorial), 0);
    EXPECT_EQ(LogicStaticData::getChestSkipCost(static_cast<const LogicChest*>(nullptr)), 0);
}

// One second is 20 ticks, and remaining seconds are rounded up.
TEST(StaticDataLogicTimer, CountsDownInTicks)
{
    LogicTimer timer;
    EXPECT_TRUE(timer.isFinished());
    EXPECT_EQ(timer.getRemainingSeconds(), 0);
    timer.start(1, 100);
    EXPECT_EQ(timer.getEndTimestamp(), 101);
    int finishedAt = -1;
    // Runs five ticks past the end, so a timer that reported its finish twice would fail the check
    // on `finishedAt`.
    for (int i = 1; i <= 25; ++i) {
        if (timer.tick()) {
            EXPECT_EQ(finishedAt, -1);
            finishedAt = i;
        }
        if (i < 20) {
            // After 19 ticks a single tick is left, and it still counts as a whole second.
            EXPECT_EQ(timer.getRemainingSeconds(), 1) << i;
        }
    }
    EXPECT_EQ(finishedAt, 20);
    EXPECT_EQ(timer.getRemainingSeconds(), 0);
    timer.start(2, 500);
    // Restarting resets the countdown but keeps the first end timestamp, 100 + 1 = 101, and not
    // 502.
    EXPECT_EQ(timer.getEndTimestamp(), 101);
    timer.tick();
    timer.tick();
    // 2 * 20 = 40 ticks less the two just made; 38 ticks round up to 2 seconds.
    EXPECT_EQ(timer.getRemainingTicks(), 38);
    EXPECT_EQ(timer.getRemainingSeconds(), 2);
    EXPECT_EQ(timer.getTotalSeconds(), 2);
}
