#include "support/HomeFixture.h"

#include "foundation/data/tables/LogicUnitData.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/chests/LogicChest.h"
#include "logic/commands/debug/LogicDebugCommand.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/sim/LogicHomeDigest.h"
#include "logic/sim/LogicProgressSimulator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDay = LogicProgressSimulator::SECONDS_PER_DAY;

void collectSimLine(const char* line, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(line);
}

class LogicProgressSimulatorTest : public hometest::HomeTest {
protected:
    // A simulator on the fixture's home, reset to a new player, with the
    // standard behaviour (12 battles a day, 3 donations, 6 hours of sleep,
    // in a clan) and the given win rate.
    std::unique_ptr<LogicProgressSimulator> newSimulator(int32_t winRate, int32_t seed = 1)
    {
        auto simulator = std::make_unique<LogicProgressSimulator>(*home);
        simulator->setRandomSeed(seed);
        simulator->setWinRate(winRate);
        simulator->setBattlesPerDay(12);
        simulator->setDonationsPerDay(3);
        simulator->setSleepHours(6);
        simulator->setInClan(true);
        simulator->resetToNewPlayer();
        return simulator;
    }
    int32_t wins() const { return avatar->getBattleWinCount() + avatar->getExtraCounter(1); }
    void freshHome()
    {
        home.reset();
        avatar.reset(LogicClientAvatar::createNewAvatar());
        home.reset(new LogicGameHome());
        home->setAvatar(avatar.get());
    }
};

TEST_F(LogicProgressSimulatorTest, WinTableHoldsTheRateAndConsumesNoDraws)
{
    struct Case {
        int32_t rate;
        int32_t expectedTrue;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {52, 52}, {99, 99}, {100, 100}, {150, 100}, {-5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        LogicProgressSimulator simulator(*home);
        simulator.setRandomSeed(77);
        const int32_t before = simulator.getRandomState();
        simulator.setWinRate(c.rate);
        EXPECT_EQ(simulator.getRandomState(), before);
        int32_t set = 0;
        for (int32_t i = 0; i < LogicProgressSimulator::WIN_TABLE_SIZE; ++i) {
            set += simulator.getWinTableEntry(i) ? 1 : 0;
        }
        EXPECT_EQ(set, c.expectedTrue);
        // The table is read in order and wraps after 100 battles.
        std::vector<bool> first;
        for (int32_t i = 0; i < 2 * LogicProgressSimulator::WIN_TABLE_SIZE; ++i) {
            const bool won = simulator.nextBattleWon();
            EXPECT_EQ(won, simulator.getWinTableEntry(i % LogicProgressSimulator::WIN_TABLE_SIZE));
        }
    }
    LogicProgressSimulator noTable(*home);
    EXPECT_TRUE(noTable.nextBattleWon());
}

TEST_F(LogicProgressSimulatorTest, SevenDaysOfTwelveBattlesAtFiftyTwoPercent)
{
    auto simulator = newSimulator(52);
    simulator->run(7 * kDay);
    EXPECT_EQ(simulator->getCalculatedWins(), 43);
    EXPECT_EQ(simulator->getCalculatedLosses(), 41);
    // Days whose chest slots were full fought fewer battles.
    const int32_t battles = simulator->getBattleCount();
    EXPECT_LE(battles, 84);
    EXPECT_GT(battles, 60);
    EXPECT_EQ(avatar->getBattleCount(), battles);
    EXPECT_EQ(wins() + avatar->getBattleLoseCount(), battles);
    EXPECT_EQ(simulator->getFailedCommandCount(), 0);
    EXPECT_EQ(simulator->getElapsedSeconds(), 7 * kDay);
    EXPECT_EQ(simulator->getActiveSeconds() + simulator->getSleepSeconds(), 7 * kDay);
    // A battle begun before 18:00 may run into the night.
    EXPECT_LE(simulator->getSleepSeconds(), 7 * 6 * 3600);
    EXPECT_GE(simulator->getSleepSeconds(), 7 * (6 * 3600 - LogicProgressSimulator::BATTLE_SECONDS));
    EXPECT_GT(simulator->getChestsOpened(), 0);
}

TEST_F(LogicProgressSimulatorTest, AllLostAndAllWonTables)
{
    for (int32_t rate : {0, 100}) {
        SCOPED_TRACE(rate);
        freshHome();
        auto simulator = newSimulator(rate);
        simulator->run(3 * kDay);
        // Won chests fill the slots, and without a free slot no battle starts.
        const int32_t battles = simulator->getBattleCount();
        EXPECT_EQ(avatar->getBattleCount(), battles);
        EXPECT_EQ(battles == 36, rate == 0);
        EXPECT_GT(battles, 12);
        EXPECT_EQ(wins(), rate == 100 ? battles : 0);
        EXPECT_EQ(avatar->getBattleLoseCount(), rate == 100 ? 0 : battles);
        // New players below 300 trophies lose none.
        EXPECT_EQ(avatar->getScore() > 100, rate == 100);
        EXPECT_EQ(simulator->getFailedCommandCount(), 0);
    }
}

// The daily limit of battle gold counts one day's wins: each new day starts
// it again, so gold still comes after more wins in all than the limit.
TEST_F(LogicProgressSimulatorTest, DailyWinRewardsStartAgainEachDay)
{
    auto simulator = newSimulator(100);
    simulator->run(12 * kDay);
    EXPECT_GT(wins(), LogicStaticData::getDailyWinRewardLimit());
    EXPECT_LE(avatar->getDailyWinRewardCount(), 12);
    EXPECT_EQ(simulator->getFailedCommandCount(), 0);
}

// A battle whose win would reach the stop score ends the run and counts as
// lost: from 100 trophies a win gives 30.
TEST_F(LogicProgressSimulatorTest, StopScoreEndsTheRunWithALostBattle)
{
    struct Case {
        int32_t stopScore;
        int32_t battles;
    };
    for (const Case& c : {Case{130, 1}, Case{160, 2}}) {
        SCOPED_TRACE(c.stopScore);
        freshHome();
        auto simulator = newSimulator(100);
        simulator->setStopScore(c.stopScore);
        simulator->run(30 * kDay);
        EXPECT_TRUE(simulator->isStopped());
        EXPECT_EQ(simulator->getBattleCount(), c.battles);
        EXPECT_EQ(wins(), c.battles - 1);
        EXPECT_EQ(avatar->getBattleLoseCount(), 1);
        EXPECT_LT(avatar->getScore(), c.stopScore);
        EXPECT_LT(simulator->getElapsedSeconds(), kDay);
    }
}

TEST_F(LogicProgressSimulatorTest, NightHoursOnlyJumpToMidnight)
{
    std::vector<std::string> lines;
    auto simulator = newSimulator(52);
    simulator->setLogging(true);
    simulator->setLogSink(collectSimLine, &lines);
    simulator->run(3 * kDay);
    int32_t sleeps = 0;
    for (const std::string& line : lines) {
        int day = 0;
        int hour = 0;
        int minute = 0;
        int second = 0;
        char message[64] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "[%dd %dh %dm %ds] %63[^\n]", &day, &hour, &minute, &second, message), 5)
            << line;
        if (hour >= 18) {
            EXPECT_EQ(std::string(message).rfind("SLEEP", 0), 0u) << line;
            // At 18:00, or just after when a battle ran into the night.
            const int32_t time = hour * 3600 + minute * 60 + second;
            EXPECT_GE(time, 18 * 3600) << line;
            EXPECT_LT(time, 18 * 3600 + LogicProgressSimulator::BATTLE_SECONDS) << line;
            ++sleeps;
        }
    }
    EXPECT_EQ(sleeps, 3);
    EXPECT_EQ(lines.front(), "[0d 0h 0m 0s] SIMULATION START");
}

TEST_F(LogicProgressSimulatorTest, ResetMakesANewPlayer)
{
    auto simulator = newSimulator(52);
    simulator->run(5 * kDay);
    simulator->resetToNewPlayer();
    EXPECT_EQ(avatar->getScore(), 100);
    EXPECT_EQ(avatar->getExpLevel(), 1);
    EXPECT_EQ(avatar->getGold(), 0);
    EXPECT_EQ(avatar->getDiamonds(), 0);
    EXPECT_EQ(avatar->getBattleCount(), 0);
    EXPECT_EQ(home->getSpellCollection()->getSpellCount(), 0);
    EXPECT_EQ(home->getClientHome()->getOccupiedSlotCount(), 0);
    int32_t deckScore = 0;
    for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
        ASSERT_NE(home->getSpellDeck()->getSpell(slot), nullptr);
        EXPECT_EQ(home->getSpellDeck()->getSpell(slot)->getDataId(), LogicProgressSimulator::NEW_PLAYER_DECK[slot]);
        deckScore += home->getSpellDeck()->getSpell(slot)->getScore();
    }
    EXPECT_EQ(deckScore, 100);
}

// The debug command's progress actions run the simulator through the home.
TEST_F(LogicProgressSimulatorTest, DebugProgressActionsRunTheSimulator)
{
    LogicDebugCommand reset(34);
    EXPECT_EQ(reset.execute(home.get(), 3), 0);
    EXPECT_EQ(home->getSpellDeck()->getSpell(0)->getDataId(), 23);
    EXPECT_EQ(avatar->getScore(), 100);

    LogicDebugCommand days(26);
    days.setValue1(2);
    days.setValue2(100);
    days.setValue3(5);
    EXPECT_EQ(days.execute(home.get(), 3), 0);
    EXPECT_EQ(avatar->getBattleCount(), 10);
    EXPECT_EQ(wins(), 10);

    // No days and no reset: the home is left as it was.
    const uint64_t before = LogicHomeDigest::compute(*home, avatar.get());
    home->simulateProgress(0, false, false, 52, 12, 3, 6, true);
    EXPECT_EQ(LogicHomeDigest::compute(*home, avatar.get()), before);
}

void expectConsistentHome(LogicGameHome& home, int32_t lastMinute)
{
    // Both saved forms read back into homes that write them again.
    const hometest::HomeBytes bytes = hometest::encodeHome(home);
    bool ok = false;
    hometest::OwnedHome decoded = hometest::decodeHome(bytes.bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(hometest::encodeHome(*decoded), bytes);
    const std::string json = hometest::saveHome(home);
    EXPECT_EQ(hometest::saveHome(*hometest::loadHome(json)), json);

    // Every card is a card unit, owned once, stamped by the simulated clock.
    std::set<int32_t> units;
    for (int32_t i = 0; i < home.getSpellCount(); ++i) {
        const LogicSpell* spell = home.getSpellByIndex(i);
        if (spell == nullptr) {
            continue;
        }
        const LogicUnitData* unit = LogicStaticData::getUnit(spell->getDataId());
        ASSERT_NE(unit, nullptr) << spell->getDataId();
        EXPECT_TRUE(unit->isCard()) << spell->getDataId();
        EXPECT_TRUE(units.insert(spell->getDataId()).second) << spell->getDataId();
        EXPECT_GE(spell->getTime(), 0);
        EXPECT_LE(spell->getTime(), lastMinute);
        EXPECT_LE(spell->getLevel(), spell->getMaxLevel());
    }
    // Slot chests have known types and ids the home handed out.
    const LogicClientHome* chests = home.getClientHome();
    for (int32_t slot = 0; slot < LogicClientHome::SLOT_COUNT; ++slot) {
        if (const LogicChest* chest = chests->getChestSlot(slot)) {
            EXPECT_EQ(chest->getSlot(), slot);
            EXPECT_GE(chest->getType(), 0);
            EXPECT_LT(chest->getType(), LogicStaticData::CHEST_TYPE_COUNT);
            EXPECT_LE(chest->getId(), chests->getRunningChestId());
        }
    }
}

TEST_F(LogicProgressSimulatorTest, ThreeYearRunDigestIsPinned)
{
    auto simulator = newSimulator(52, 2027);
    simulator->run(LogicProgressSimulator::THREE_YEARS_SECONDS);
    EXPECT_EQ(simulator->getFailedCommandCount(), 0);
    EXPECT_FALSE(simulator->isStopped());
    EXPECT_GT(avatar->getArena(), 5);
    expectConsistentHome(*home, simulator->getCurrentMinute());
    EXPECT_EQ(LogicHomeDigest::compute(*home, avatar.get()), 2887594346012662032ull);
}

} // namespace
