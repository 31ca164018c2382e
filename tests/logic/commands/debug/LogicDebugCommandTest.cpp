// The debug command on a played-in home: refusals, check-only, and the
// actions that change the home (gold, score over the cards, chests, the next
// shop day).

#include "support/HomeFixture.h"
#include "support/ScriptedHome.h"
#include "support/logic/CommandTestSupport.h"

#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/commands/LogicCommandFactory.h"
#include "logic/commands/LogicCommandManager.h"
#include "logic/commands/debug/LogicDebugCommand.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/shop/LogicShop.h"

#include <gtest/gtest.h>

namespace {

bool g_debugTestProduction = false;
bool debugTestIsProduction()
{
    return g_debugTestProduction;
}

class DebugCommand : public hometest::HomeTest {
protected:
    void SetUp() override
    {
        hometest::HomeTest::SetUp();
        ASSERT_TRUE(hometest::scriptHome(*home, *avatar));
        g_debugTestProduction = false;
        LogicDebugCommand::setProductionQuery(&debugTestIsProduction);
    }
    void TearDown() override
    {
        LogicDebugCommand::setProductionQuery(nullptr);
        hometest::HomeTest::TearDown();
    }

    int32_t run(int32_t action, int32_t value1, int32_t mode = LogicCommand::MODE_EXECUTE)
    {
        LogicDebugCommand command(action);
        command.setValue1(value1);
        return command.execute(home.get(), mode);
    }
};

} // namespace

TEST_F(DebugCommand, RefusalsAndCheckOnlyChangeNothing)
{
    const hometest::HomeBytes before = hometest::encodeHome(*home);
    const int32_t gold = avatar->getGold();
    EXPECT_EQ(run(90, 10000), 1);
    EXPECT_EQ(run(LogicDebugCommand::ACTION_LIMIT, 10000), 1);
    EXPECT_EQ(run(LogicDebugCommand::ACTION_ADD_GOLD, 10000, LogicCommand::MODE_CHECK), 0);
    g_debugTestProduction = true;
    for (int32_t action : {0, 1, 3, 33, 71, 77, 79}) {
        EXPECT_EQ(run(action, 10000), 2) << action;
    }
    EXPECT_EQ(run(90, 10000), 1);
    EXPECT_EQ(avatar->getGold(), gold);
    EXPECT_EQ(hometest::encodeHome(*home), before);
}

TEST_F(DebugCommand, GoldAndDiamondsGoThroughTheModifierWithSource11)
{
    const int32_t gold = avatar->getGold();
    avatarListener->calls.clear();
    EXPECT_EQ(run(LogicDebugCommand::ACTION_ADD_GOLD, 10000), 0);
    EXPECT_EQ(avatar->getGold(), gold + 10000);
    EXPECT_EQ(avatarListener->named("goldAdded"), (std::vector<std::string>{"goldAdded 10000 11"}));
    const int32_t diamonds = avatar->getDiamonds();
    EXPECT_EQ(run(LogicDebugCommand::ACTION_ADD_DIAMONDS, 70), 0);
    EXPECT_EQ(avatar->getDiamonds(), diamonds + 70);
    EXPECT_EQ(run(LogicDebugCommand::ACTION_REMOVE_DIAMONDS, 0), 0);
    EXPECT_EQ(avatar->getDiamonds(), 0);
    EXPECT_EQ(run(LogicDebugCommand::ACTION_REMOVE_GOLD, 0), 0);
    EXPECT_EQ(avatar->getGold(), 0);
}

TEST_F(DebugCommand, NegativeScoreTakesCardPointsCollectionFirstSkippingEmptyCards)
{
    LogicSpellCollection* collection = home->getSpellCollection();
    LogicSpellDeck* deck = home->getSpellDeck();
    // Collection 3, 0, 1; deck slots 0..5 hold 0, 10, ... 50.
    collection->getSpellAt(0)->setScore(3);
    collection->getSpellAt(1)->setScore(0);
    collection->getSpellAt(2)->setScore(1);
    avatar->setScore(0);
    avatar->changeScore(400);
    avatarListener->calls.clear();

    EXPECT_EQ(run(LogicDebugCommand::ACTION_ADD_TROPHIES, -50), 0);
    EXPECT_EQ(avatar->getScore(), 350);
    EXPECT_EQ(avatarListener->named("battleStatsChanged"), (std::vector<std::string>{"battleStatsChanged -50 0 0 0"}));
    // Pass 1 takes 1 from 3 + 5 cards = 7 ... and so on: in total 50 points
    // over cards holding 3 + 1 + 150 = 154.
    int32_t total = 0;
    for (int32_t i = 0; i < collection->getSpellCount(); ++i) {
        total += collection->getSpellAt(i)->getScore();
    }
    total += deck->getTotalScore();
    EXPECT_EQ(total, 154 - 50);
    EXPECT_EQ(collection->getSpellAt(0)->getScore(), 0);
    EXPECT_EQ(collection->getSpellAt(2)->getScore(), 0);
    EXPECT_EQ(deck->getSpell(0)->getScore(), 0);
    // Three passes take the collection's 4 and 15 from the deck, six more
    // take 30 from the deck; the last point comes from the first deck card.
    EXPECT_EQ(deck->getSpell(1)->getScore(), 0);
    for (int32_t slot = 2; slot < 6; ++slot) {
        EXPECT_EQ(deck->getSpell(slot)->getScore(), 10 * slot - 9) << slot;
    }

    // More points than the cards hold: the passes stop when none is left.
    EXPECT_EQ(run(LogicDebugCommand::ACTION_ADD_TROPHIES, -100000), 0);
    EXPECT_EQ(avatar->getScore(), 0);
    EXPECT_EQ(deck->getTotalScore(), 0);
}

TEST_F(DebugCommand, NextShopDayWrapsWeekdayAndDayOfYear)
{
    LogicShop* shop = home->getShop();
    ASSERT_TRUE(home->setShopDay(3600, 7, 366));
    ASSERT_EQ(shop->getShopDay(), 7);
    EXPECT_EQ(run(LogicDebugCommand::ACTION_CHANGE_SHOP_SEED, 0), 0);
    EXPECT_EQ(shop->getShopDay(), 1);
    EXPECT_EQ(shop->getDayOfYear(), 1);
    EXPECT_EQ(run(LogicDebugCommand::ACTION_CHANGE_SHOP_SEED, 0), 0);
    EXPECT_EQ(shop->getShopDay(), 2);
    EXPECT_EQ(shop->getDayOfYear(), 2);
    // The report regenerates the cycle and leaves a usable shop.
    EXPECT_EQ(run(LogicDebugCommand::ACTION_SHOP_CYCLE_REPORT, 0), 0);
    EXPECT_GT(shop->getCycleItems().size(), 0);
}

TEST_F(DebugCommand, ChestActionsFillFreeSlotsOnly)
{
    LogicClientHome* chests = home->getClientHome();
    ASSERT_EQ(chests->getOccupiedSlotCount(), 2);
    EXPECT_EQ(run(LogicDebugCommand::ACTION_ADD_CHEST_TYPE_3 + 2, 0), 0); // type 5
    EXPECT_EQ(run(LogicDebugCommand::ACTION_ADD_CHEST, 0), 0);
    ASSERT_EQ(chests->getOccupiedSlotCount(), 4);
    const hometest::HomeBytes full = hometest::encodeHome(*home);
    EXPECT_EQ(run(LogicDebugCommand::ACTION_ADD_CHEST_TYPE_8, 0), 0);
    EXPECT_EQ(hometest::encodeHome(*home), full);
    bool sawType5 = false;
    for (int32_t slot = 0; slot < LogicClientHome::SLOT_COUNT; ++slot) {
        sawType5 = sawType5 || (chests->getChestSlot(slot)->getType() == 5 && chests->getChestSlot(slot)->getSource() == 4);
    }
    EXPECT_TRUE(sawType5);
    EXPECT_EQ(run(LogicDebugCommand::ACTION_CLEAR_CHESTS, 0), 0);
    EXPECT_EQ(chests->getOccupiedSlotCount(), 0);
}

TEST_F(DebugCommand, SessionDecodesItOnlyWithTheDebugPermission)
{
    LogicDebugCommand command(LogicDebugCommand::ACTION_ADD_GOLD);
    command.setValue1(5);
    ByteStream out(32);
    LogicCommandManager::encodeCommand(out, command);
    for (bool allowed : {false, true}) {
        ByteStream in(out.getByteArray(), out.getLength());
        LogicCommand* decoded = LogicCommandManager::decodeCommand(in, allowed, true);
        if (!allowed || !KV_DEBUG_COMMANDS) {
            EXPECT_EQ(decoded, nullptr);
            EXPECT_EQ(in.getOffset(), 2); // the type only
            continue;
        }
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(static_cast<LogicDebugCommand*>(decoded)->getValue1(), 5);
        EXPECT_EQ(in.getOffset(), out.getLength());
        decoded->destruct();
        delete decoded;
    }
}

namespace {

// Action 26 simulates as many days as its first value says: a count outside
// none to three years (a negative one used to wrap into decades of play) is
// refused and changes nothing.
TEST_F(DebugCommand, ProgressDayCountsOutsideTheRangeAreRefused)
{
    const hometest::HomeBytes before = hometest::encodeHome(*home);
    struct Case {
        int32_t days;
        int32_t result;
    };
    const Case cases[] = {{-507279553, 1}, {-1, 1}, {LogicDebugCommand::MAX_PROGRESS_DAYS + 1, 1}, {INT32_MAX, 1},
                          {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        for (int32_t mode : {LogicCommand::MODE_CHECK, LogicCommand::MODE_EXECUTE}) {
            EXPECT_EQ(run(26, c.days, mode), c.result);
        }
        EXPECT_EQ(hometest::encodeHome(*home), before);
    }
    // Called directly with a negative count, the simulator does not run.
    home->simulateProgress(-507279553, false, false, 50, 12, 3, 6, true);
    EXPECT_EQ(hometest::encodeHome(*home), before);
}

// The answer applications install: a build without debug commands is a
// production build, and there every action is refused.
TEST_F(DebugCommand, ApplicationsAnswerProductionByTheBuild)
{
    LogicDebugCommand::setProductionQuery(&LogicDebugCommand::isProductionBuild);
    EXPECT_EQ(LogicDebugCommand::isProductionBuild(), KV_DEBUG_COMMANDS == 0);
    EXPECT_EQ(LogicDebugCommand::isProductionEnvironment(), KV_DEBUG_COMMANDS == 0);
    const int32_t gold = avatar->getGold();
    EXPECT_EQ(run(LogicDebugCommand::ACTION_ADD_GOLD, 100), KV_DEBUG_COMMANDS == 0 ? 2 : 0);
    EXPECT_EQ(avatar->getGold(), KV_DEBUG_COMMANDS == 0 ? gold : gold + 100);
}

} // namespace
