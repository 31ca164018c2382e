// Purchase commands on a played-in home: gold bought with diamonds (alone or
// for a carried command), gold packs, daily shop items and the shop seen.

#include "support/logic/HomeCommandFixture.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/commands/LogicCommandManager.h"
#include "logic/commands/debug/LogicDebugCommand.h"
#include "logic/commands/home/LogicBuyResourcePackCommand.h"
#include "logic/commands/home/LogicBuyResourcesCommand.h"
#include "logic/commands/home/LogicBuyShopCycleItemCommand.h"
#include "logic/commands/home/LogicShopOpenedCommand.h"
#include "logic/commands/home/LogicUpgradeSpellCommand.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycle.h"
#include "logic/shop/LogicShopCycleItem.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Checks what purchases cost, which code refuses them and what they leave in the avatar's purse.
// Most tests set the diamonds to the exact price or one below it, run the command and compare gold
// and diamonds before and after. The shop tests first need a day with items, which nextShopDay
// provides by running a debug command on the same home. The price test stands apart from the
// fixture: it loads the static tables and unloads them itself.
class PurchaseCommands : public commandtest::ScriptedHomeTest {
protected:
    void setDiamonds(int32_t total, int32_t free)
    {
        // The free diamonds are a part of the total, not an addition to it: (10, 5) means ten
        // diamonds of which five are free.
        avatar->setDiamonds(total);
        avatar->setFreeDiamonds(free);
    }
    // A new shop day with its items, as the server's day change brings it.
    void nextShopDay()
    {
        LogicDebugCommand day(LogicDebugCommand::ACTION_CHANGE_SHOP_SEED);
        // A failed ASSERT in a helper leaves only the helper, so the calling test would carry on
        // with whatever shop it has.
        ASSERT_EQ(day.execute(home.get(), LogicCommand::MODE_EXECUTE), 0);
        ASSERT_GT(home->getShop()->getCycle()->getItemCount(), 0);
    }
};

} // namespace

TEST(ResourceDiamondCost, InterpolatesBetweenTheCostPoints)
{
    ASSERT_TRUE(statictest::loadSample());
    // C1 1, C10 3, C100 10, C1000 60, C10000 500, C100000 4500, C1000000 40000.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0},    {-5, 0},       {1, 1},       {9, 1},        {10, 3},           {99, 3 + (7 * 89 + 45) / 90},
        {100, 10}, {5000, 256},   {10000, 500}, {100000, 4500}, {1000000, 40000},
    };
    // Between two points the price is interpolated and rounded to the nearest diamond. For 5000
    // gold, between 1000 (60) and 10000 (500), that is 60 + (440 * 4000 + 4500) / 9000 = 60 + 196
    // = 256. Amounts of zero or less cost nothing, and 9 still costs the single diamond of the
    // first point.
    for (const auto& [amount, diamonds] : cases) {
        EXPECT_EQ(LogicStaticData::getResourceDiamondCost(amount), diamonds) << amount;
    }
    // Far beyond the last point the price grows without wrapping.
    EXPECT_GT(LogicStaticData::getResourceDiamondCost(INT_MAX), LogicStaticData::getResourceDiamondCost(INT_MAX / 2));
    // A product that overflowed 32 bits could come out negative, which the comparison above would
    // not notice if both prices had wrapped.
    EXPECT_GT(LogicStaticData::getResourceDiamondCost(INT_MAX / 2), 0);
    LogicStaticData::unload();
}

TEST_F(PurchaseCommands, GoldForDiamondsCodesAndPrice)
{
    LogicBuyResourcesCommand buy;
    commandtest::AvatarLevel noHome;
    EXPECT_EQ(run(buy, &noHome), 1);
    // Neither an amount nor a carried command is set, so there is nothing to buy.
    EXPECT_EQ(run(buy), 4);
    buy.setGold(LogicStaticData::getResourceMaxPurchaseSize() + 1);
    EXPECT_EQ(run(buy), 3);
    buy.setGold(5000);
    // One diamond short of the 256 worked out in the price test.
    setDiamonds(255, 0);
    EXPECT_EQ(buy.getDiamondCost(home.get()), 256);
    EXPECT_EQ(run(buy), 5);
    setDiamonds(256, 0);
    EXPECT_EQ(run(buy, LogicCommand::MODE_CHECK), 0);
    // Read after the check-only run. That run must not have spent the 256 diamonds either, or the
    // next one would be refused with 5.
    const int32_t gold = avatar->getGold();
    EXPECT_EQ(run(buy), 0);
    EXPECT_EQ(avatar->getGold(), gold + 5000);
    EXPECT_EQ(avatar->getDiamonds(), 0);

    // A little gold buys at least what one diamond buys.
    LogicBuyResourcesCommand little;
    little.setGold(3);
    // The amount of 3 is raised to what one diamond buys, so the player pays for a whole diamond
    // and receives its full worth.
    EXPECT_EQ(little.getGoldToBuy(home.get()), LogicStaticData::getResourceAmountForDiamonds(1));
    EXPECT_EQ(little.getDiamondCost(home.get()), 1);
}

TEST_F(PurchaseCommands, FreeDiamondsBuyFreeGold)
{
    // 100 gold cost 10 diamonds; half of them free gives half the gold free.
    LogicBuyResourcesCommand buy;
    buy.setGold(100);
    ASSERT_EQ(buy.getDiamondCost(home.get()), 10);
    // Each round spends all ten diamonds, so they are set anew. With five of ten free, 100 * 5 /
    // 10 = 50 of the gold counts as free.
    for (const auto& [free, freeGold] : {std::pair{0, 0}, std::pair{5, 50}}) {
        setDiamonds(10, free);
        const int32_t freeBefore = avatar->getFreeGold();
        const int32_t goldBefore = avatar->getGold();
        EXPECT_EQ(run(buy), 0);
        EXPECT_EQ(avatar->getGold() - goldBefore, 100);
        EXPECT_EQ(avatar->getFreeGold() - freeBefore, freeGold) << free;
    }
}

TEST_F(PurchaseCommands, CarriedCommandRunsAfterTheGoldIsBought)
{
    // A level whose next upgrade costs more than 150 gold.
    LogicSpell* card = home->getSpellDeck()->getSpell(0);
    int32_t from = 0;
    // Climbs until the next upgrade costs more than 150 or the top level is near. The assertion
    // below catches the second ending, where cost - 150 further down could be negative.
    while (from + 1 < LogicStaticData::getUnitMaxLevel(card->getDataId()) &&
           LogicStaticData::getUnitUpgradeCost(from + 1, card->getDataId()) <= 150) {
        ++from;
    }
    const int32_t cost = LogicStaticData::getUnitUpgradeCost(from + 1, card->getDataId());
    ASSERT_GT(cost, 150);
    card->setLevel(from);
    // The level is set before the upgrade cost is read, so the count fits an upgrade from that
    // level.
    card->setCount(card->getUpgradeCost());

    // Enough gold already: nothing bought, nothing spent, the upgrade runs.
    avatar->setCommodityCount(0, LogicAvatar::GOLD, cost);
    setDiamonds(0, 0);
    auto* upgrade = new LogicUpgradeSpellCommand();
    upgrade->setSpell(card->getDataId());
    LogicBuyResourcesCommand buy;
    buy.setCommand(upgrade);
    // The price follows from the gold that is missing for the carried command, and here none is
    // missing.
    EXPECT_EQ(buy.getDiamondCost(home.get()), 0);
    EXPECT_EQ(run(buy), 0);
    EXPECT_EQ(card->getLevel(), from + 1);
    EXPECT_EQ(avatar->getGold(), 0);

    // 150 short: bought with diamonds, then upgraded.
    card->setLevel(from);
    // The first run raised the level and used up the cards, so both are put back. The same carried
    // command then runs a second time.
    card->setCount(card->getUpgradeCost());
    avatar->setCommodityCount(0, LogicAvatar::GOLD, cost - 150);
    // With the cost points listed above this is 10 + (50 * 50 + 450) / 900 = 13 diamonds.
    const int32_t price = LogicStaticData::getResourceDiamondCost(150);
    setDiamonds(price, 0);
    EXPECT_EQ(run(buy), 0);
    EXPECT_EQ(card->getLevel(), from + 1);
    EXPECT_EQ(avatar->getDiamonds(), 0);

    // The wire carries the inner command whole; a server command is refused.
    ByteStream out(32);
    buy.encode(out);
    LogicBuyResourcesCommand back;
    ByteStream in(out.getByteArray(), out.getLength());
    ASSERT_TRUE(back.decodeChecked(in));
    ASSERT_NE(back.getCommand(), nullptr);
    EXPECT_EQ(back.getCommand()->getCommandType(), 504);
    ByteStream hostile(16);
    // Two leading values, a flag saying that a command follows, then its type. Type 201 makes the
    // decoding fail, where the 504 above was accepted.
    hostile.writeVInt(0);
    hostile.writeVInt(0);
    hostile.writeBoolean(true);
    hostile.writeVInt(201);
    hostile.writeVInt(0);
    LogicBuyResourcesCommand refused;
    ByteStream hostileIn(hostile.getByteArray(), hostile.getLength());
    EXPECT_FALSE(refused.decodeChecked(hostileIn));
}

TEST_F(PurchaseCommands, GoldPackFromTheShopTable)
{
    LogicBuyResourcePackCommand pack;
    // No pack has been chosen yet, and the cost is still 1 rather than 0.
    EXPECT_EQ(pack.getDiamondCost(home.get()), 1);
    pack.setPackId(999);
    EXPECT_EQ(run(pack), 3);
    pack.setPackId(0); // the gold pouch: 1000 gold for 60 diamonds
    commandtest::AvatarLevel battle(LogicRealtimeListener::LOGIC_TYPE_BATTLE);
    EXPECT_EQ(run(pack, &battle), 1);
    // One diamond below the price, then the exact price, to pin the limit from both sides.
    setDiamonds(59, 0);
    EXPECT_EQ(run(pack), 5);
    setDiamonds(60, 0);
    const int32_t gold = avatar->getGold();
    EXPECT_EQ(run(pack), 0);
    EXPECT_EQ(avatar->getGold(), gold + 1000);
    EXPECT_EQ(avatar->getDiamonds(), 0);
}

TEST_F(PurchaseCommands, DailyShopItems)
{
    nextShopDay();
    LogicShop* shop = home->getShop();
    LogicShopCycle* cycle = shop->getCycle();
    // Plenty of both currencies, so a refusal in the loop cannot come from a lack of funds.
    avatar->setCommodityCount(0, LogicAvatar::GOLD, 1000000);
    setDiamonds(100000, 0);
    int32_t bought = 0;
    for (int32_t i = 0; i < cycle->getItemCount(); ++i) {
        LogicShopCycleItem* item = cycle->getItem(i);
        LogicBuyShopCycleItemCommand command;
        command.setItem(*item);
        // Items whose own index differs from their place in the list are left out.
        if (command.getItemIndex() != i) {
            continue;
        }
        // Adding the two costs lets one line cover items priced in gold and items priced in
        // diamonds.
        EXPECT_EQ(command.getGoldCost(home.get()) + command.getDiamondCost(home.get()), item->getCost());
        const int32_t code = run(command);
        if (code == 26) { // a chest waits already
            continue;
        }
        ASSERT_EQ(code, 0) << "item " << i << " kind " << item->getShopItemType();
        EXPECT_TRUE(cycle->isItemPurchased(item));
        EXPECT_EQ(run(command), 4); // the same slot twice
        ++bought;
    }
    // Without this the loop would also pass if it had skipped all the items.
    EXPECT_GT(bought, 0);

    LogicBuyShopCycleItemCommand wrong;
    wrong.setItem(*cycle->getItem(0));
    // One past the last item: the cost queries answer 0 and the purchase itself is refused.
    wrong.setItemIndex(cycle->getItemCount());
    EXPECT_EQ(wrong.getGoldCost(home.get()), 0);
    EXPECT_EQ(wrong.getDiamondCost(home.get()), 0);
    EXPECT_EQ(run(wrong), 30);
    wrong.setItemIndex(-1);
    EXPECT_EQ(run(wrong), 30);

    // Yesterday's list: 3.
    LogicBuyShopCycleItemCommand yesterday;
    // Filled in before the day changes, so the command still describes an item of the old list.
    yesterday.setItem(*cycle->getItem(0));
    nextShopDay();
    EXPECT_EQ(run(yesterday), 3);
    LogicBuyShopCycleItemCommand kind;
    // The item is fetched through the home again, as cycle was taken before the day changed. Only
    // the kind is altered, so 27 is about the kind and not the day.
    kind.setItem(*home->getShop()->getCycle()->getItem(0));
    kind.setKindCode(-5);
    EXPECT_EQ(run(kind), 27);

    LogicShopOpenedCommand opened;
    EXPECT_EQ(run(opened), 0);
    EXPECT_EQ(shop->getShopDaySeen(), shop->getShopDay());
}
