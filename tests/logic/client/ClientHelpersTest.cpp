#include "support/logic/BattleStateFixture.h"
#include "support/logic/ClientLogicFixture.h"
#include "battle/match/Match.h"
#include "logic/cards/LogicSpell.h"
#include "logic/client/ClientBattleHome.h"
#include "logic/home/LogicGameHome.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/system/Time.h"
#include "logic/client/ClientHelpers.h"
#include "logic/client/ClientLogic.h"

namespace {

namespace ch = kv::ClientHelpers;

TEST(ClientHelpersElapsed, PicksTheFormatByTheSizeOfTheElapsedTime)
{
    struct Case {
        int64_t elapsed;
        std::string text;
    };
    const Case cases[] = {
        {90000, "D 1 1"},
        {86400, "D 1 0"},
        {7260, "H 2 1"},
        {3600, "H 1 0"},
        {3000, "M 50"},
        {59, "M 0"},
        {0, "M 0"},
        {-5, "M 0"},  // a timestamp in the future
        {int64_t{1} << 40, "D 12725829 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ch::formatElapsedSeconds(c.elapsed, "D %d %d", "H %d %d", "M %d"), c.text) << c.elapsed;
    }
    // Hostile translations never read arguments that are not there.
    EXPECT_EQ(ch::formatElapsedSeconds(3000, "D", "H", "M %s %n"), "M %s %n");
    EXPECT_EQ(ch::formatElapsedSeconds(90000, "%d %d %d", "H", "M"), "%d %d %d");
}

TEST(ClientHelpersElapsed, MeasuresFromNowAndTheServerOffset)
{
    ch::setServerClockOffset(100);
    const int32_t now = f::Time::getSeconds(0);
    const std::string text = ch::formatElapsedSince(now - 100 - 3000, "D", "H", "M %d");
    // The clock may tick between the two readings.
    EXPECT_TRUE(text == "M 50" || text == "M 51") << text;
    EXPECT_EQ(ch::formatElapsedSince(now + 100000, "D", "H", "M %d"), "M 0");
    ch::setServerClockOffset(0);
}

TEST(ClientHelpersIds, PairTextAndSixtyFourBitValue)
{
    EXPECT_EQ(ch::formatIdPair(7, 3), "3-7");
    EXPECT_EQ(ch::formatIdPair(-1, -2), "-2--1");
    EXPECT_EQ(ch::toInt64(7, 3), (int64_t{3} << 32) + 7);
    // A negative low word stays in the low half.
    EXPECT_EQ(ch::toInt64(-1, 0), int64_t{0xFFFFFFFF});
    EXPECT_EQ(ch::toInt64(-1, 1), (int64_t{1} << 32) + 0xFFFFFFFF);
}

TEST(ClientHelpersAverages, FloorsAndFactors)
{
    struct Case {
        int32_t value, average;
        bool below, above;
    };
    const Case cases[] = {
        {5, 0, false, false},     // average below 1
        {-1, 10, false, false},   // negative value
        {7, 10, true, false},
        {8, 10, false, false},    // 7.5 is not above 8
        {124, 10, false, false},  // under the floor of 125
        {125, 71, false, true},   // 124.25 < 125
        {125, 72, false, false},  // 126 is not below 125
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ch::isWellBelowAverage(c.value, c.average), c.below) << c.value << "/" << c.average;
        EXPECT_EQ(ch::isWellAboveAverage(c.value, c.average), c.above) << c.value << "/" << c.average;
    }
}

TEST(ClientHelpersModes, SettersAndTheLanguageReloadFlag)
{
    kv::ClientLogic logic;
    ch::setClientModeForEvent(logic, 6);
    EXPECT_EQ(logic.getClientState(), 7);
    ch::setClientModeForEvent(logic, 5);
    EXPECT_EQ(logic.getClientState(), 6);
    ch::setClientModeFive(logic);
    EXPECT_EQ(logic.getClientState(), 5);
    ch::setClientModeEight(logic);
    EXPECT_EQ(logic.getClientState(), 8);

    EXPECT_FALSE(ch::takeLanguageReload());
    ch::markLanguageReload();
    EXPECT_TRUE(ch::isLanguageReloadMarked());
    EXPECT_TRUE(ch::takeLanguageReload());
    EXPECT_FALSE(ch::isLanguageReloadMarked());
}

}  // namespace

// The battle's view of the player's home: the match created by the client
// logic asks the logic's current home at every call, and a home replaced or
// a logic gone is never read again.
namespace {

using clienttest::ClientLogicTest;

class ClientBattleHomeTest : public ClientLogicTest {
protected:
    battletest::RecordingNativeScope m_native;
};

TEST_F(ClientBattleHomeTest, TheMatchAsksTheCurrentHome)
{
    kv::Match match;
    kv::ClientLogic::BattleSettings settings;
    settings.mode = 2;
    settings.seed = 5;
    settings.match = &match;
    logic.createBattle(settings);
    const kv::BattleHome& seen = match.home();
    EXPECT_EQ(&seen, &kv::ClientBattleHome::instance());

    // Owned cards are the home's, in its order.
    const LogicGameHome* home = logic.getHome();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(seen.getOwnedCardCount(), home->getSpellCount());
    ASSERT_GT(seen.getOwnedCardCount(), 0);
    for (int32_t i = 0; i < seen.getOwnedCardCount(); ++i) {
        EXPECT_EQ(seen.getOwnedCard(i).unitType, home->getSpellByIndex(i)->getDataId()) << i;
        EXPECT_EQ(seen.getOwnedCard(i).level, home->getSpellByIndex(i)->getLevel()) << i;
    }
    EXPECT_EQ(seen.getOwnedCard(-1).unitType, -1);
    EXPECT_EQ(seen.getOwnedCard(seen.getOwnedCardCount()).unitType, -1);
    // No challenge in progress: no tier.
    EXPECT_EQ(seen.getChallengeDifficulty(12345), -1);
    EXPECT_EQ(seen.getBotName(1, 1), "Angry Max");

    // Without a home it answers as the empty base.
    logic.releaseHomeAndBattle(false);
    EXPECT_EQ(seen.getOwnedCardCount(), 0);
    EXPECT_EQ(seen.getOwnedCard(0).unitType, -1);
}

TEST_F(ClientBattleHomeTest, ALogicThatIsGoneIsNotAsked)
{
    kv::Match match;
    {
        kv::ClientLogic other;
        kv::ClientLogic::BattleSettings settings;
        settings.match = &match;
        other.createBattle(settings);
        EXPECT_EQ(kv::ClientBattleHome::instance().logic(), &other);
    }
    EXPECT_EQ(kv::ClientBattleHome::instance().logic(), nullptr);
    EXPECT_EQ(match.home().getOwnedCardCount(), 0);
}

}  // namespace

// The level a unit shows over its head: the owned card's level slot at
// home, else only its rarity's offset.
namespace {

int32_t rarityOffsetOf(int32_t unit)
{
    switch (kv::BattleConfig::getUnit(unit).m_rarity) {
        case 1: return 4;
        case 2: return 8;
        case 3: return 12;
        default: return 0;
    }
}

TEST_F(ClientBattleHomeTest, UnitsShowTheOwnedCardsLevelElseTheirRarity)
{
    const LogicGameHome* home = logic.getHome();
    ASSERT_NE(home, nullptr);
    ASSERT_GT(home->getSpellCount(), 0);
    int32_t owned = 0;
    int32_t notOwned = 0;
    for (int32_t unit = 0; unit < kv::BattleConfig::UNIT_COUNT; ++unit) {
        const LogicSpell* card = home->getSpellByData(unit);
        const int32_t expected =
            card != nullptr ? kv::BattleConfig::getLevelSlot(unit, card->getLevel()) : rarityOffsetOf(unit);
        EXPECT_EQ(logic.getUnitDisplayLevel(unit), expected) << unit;
        ++(card != nullptr ? owned : notOwned);
    }
    EXPECT_GT(owned, 0);
    EXPECT_GT(notOwned, 0);
    logic.releaseHomeAndBattle(false);
    for (int32_t unit : {0, 5, 99}) {
        EXPECT_EQ(logic.getUnitDisplayLevel(unit), rarityOffsetOf(unit)) << unit;
    }
}

}  // namespace
