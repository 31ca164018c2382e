// The confirmation of the daily cycle's items on a client logic at home:
// each kind's view and price, the price test before the purchase (gold
// short: missing gold with exactly the shortfall; gems short: missing gems
// with reason 5), a free item, and an item a new day replaced.
#include "battle/common/BattleStats.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopItems.h"
#include "menus/shop/ShopFixture.h"
#include "menus/shop/ShopSupport.h"

namespace {

using kv::StateMenuPopupMissingGold;
using kv::StateMenuShopConfirm;

// Drives the confirmation popup with items taken from the client home's own shop list. A test
// picks an item there, may change its cost in place, hands it to the prepare call for its type,
// opens the popup and clicks OK. The outcome is read from the commands in session.sent, the calls
// and toasts in services, and the state stack. Resources and costs are set before the popup opens,
// so its view and its price test see the same numbers.
class ShopConfirmCycle : public shoptest::ShopMenus {
protected:
    void SetUp() override
    {
        ShopMenus::SetUp();
        nextShopDay();
        setResources(100000, 100000);
    }
    // Gold is a commodity count on the avatar while gems are kept apart as diamonds, so both have
    // to be set to fix what the player can afford.
    void setResources(int32_t gold, int32_t gems)
    {
        clientHome()->getAvatar()->setCommodityCount(LogicAvatar::TYPE_RESOURCES, LogicAvatar::GOLD, gold);
        clientHome()->getAvatar()->setDiamonds(gems);
    }
    // The first cycle item of a type (null when the day has none).
    LogicShopCycleItem* itemOf(int32_t type) const
    {
        const LogicShopItems& items = clientHome()->getShop()->getCycleItems();
        for (int32_t i = 0; i < items.size(); ++i) {
            if (items.get(i)->getShopItemType() == type) {
                // The cast lets a test call setCost on the very item the shop holds, so the
                // changed price is the shop's own and not that of a copy.
                return const_cast<LogicShopCycleItem*>(items.get(i));
            }
        }
        return nullptr;
    }
    static void prepare(const LogicShopCycleItem* item)
    {
        switch (item->getShopItemType()) {
            case LogicShopCycleItem::TYPE_SPELL:
                StateMenuShopConfirm::prepareCycleCard(item);
                break;
            case LogicShopCycleItem::TYPE_EPIC_DAY_GIFT:
                StateMenuShopConfirm::prepareCycleEpicDayGift(item);
                break;
            case LogicShopCycleItem::TYPE_GOLD:
                StateMenuShopConfirm::prepareCycleGold(item);
                break;
            case LogicShopCycleItem::TYPE_GEMS:
                StateMenuShopConfirm::prepareCycleGems(item);
                break;
            // A type not named above goes to the chest view; EachItemShowsAndIsBought makes the
            // same split in its checks.
            default:
                StateMenuShopConfirm::prepareCycleChest(item);
                break;
        }
    }
};

// Every item of the day: its view, then its purchase (one command, the
// purchase sound, the popup closed).
TEST_F(ShopConfirmCycle, EachItemShowsAndIsBought)
{
    const LogicShopItems& items = clientHome()->getShop()->getCycleItems();
    ASSERT_GT(items.size(), 0);
    size_t sent = 0;
    for (int32_t i = 0; i < items.size(); ++i) {
        const LogicShopCycleItem* item = items.get(i);
        const kv::shop::CycleItemView view = kv::shop::readCycleItem(*item);
        SCOPED_TRACE("type " + std::to_string(view.type));
        // An item without an amount is passed over and does not count in sent; the check after the
        // loop fails if the whole day was passed over.
        if (view.amount < 1) {
            continue;
        }
        prepare(item);
        open();
        switch (view.type) {
            case LogicShopCycleItem::TYPE_SPELL:
            case LogicShopCycleItem::TYPE_EPIC_DAY_GIFT:
                EXPECT_EQ(text("AMOUNT"), "x" + std::string(kv::formatGroupedNumber(view.amount)));
                // The cards stacked behind the first depend on the amount: 1 shows neither, 2 adds
                // CARD_NODE_CONT2, and 3 or more, such as 10, adds both.
                EXPECT_EQ(shown(node("CARD_NODE_CONT2")), view.amount >= 2);
                EXPECT_EQ(shown(node("CARD_NODE_CONT3")), view.amount >= 3);
                EXPECT_TRUE(services.called("card info " + std::to_string(view.unit) + " owned") ||
                            services.called("card info " + std::to_string(view.unit) + " unowned"));
                break;
            case LogicShopCycleItem::TYPE_GOLD:
            case LogicShopCycleItem::TYPE_GEMS:
                // Gold and gems are expected as plain digits, without the x and the digit grouping
                // of a card stack.
                EXPECT_EQ(text("AMOUNT"), std::to_string(view.amount));
                break;
            default:
                ASSERT_NE(confirm->chestNode(), nullptr);
                EXPECT_EQ(confirm->chestNode()->chestType(), view.chest);
                break;
        }
        // A price below 1 has no number to compare; the free text is checked in
        // AFreeItemAndAnItemGoneMeanwhile. Currency 0 expects the gold icon, other values the gem
        // icon.
        if (view.price >= 1) {
            EXPECT_EQ(text("PRICE"), kv::formatGroupedNumber(view.price));
            EXPECT_TRUE(shown(node(view.currency == 0 ? "PRICE_GOLD" : "PRICE_GEM")));
        }
        click("BUTTON_OK");
        ++sent;
        // The record is not emptied between items here, so its size has to match the running
        // count: a purchase that sent nothing, or two commands, fails at its own item.
        EXPECT_EQ(session.sent.size(), sent);
        EXPECT_TRUE(services.called("sound 142"));
        EXPECT_TRUE(closedAfterFrames());
        runTick();
        runTick();
    }
    EXPECT_GT(sent, 0u);
}

TEST_F(ShopConfirmCycle, ShortOfTheCurrencyAsksForExactlyWhatIsMissing)
{
    LogicShopCycleItem* item = itemOf(LogicShopCycleItem::TYPE_SPELL);
    ASSERT_NE(item, nullptr);
    const int32_t price = 500;
    // Currency 0 is gold: with 120 in hand and a price of 500, the request must name 500 - 120 =
    // 380.
    item->setCost(price, 0);
    setResources(120, 0);
    StateMenuShopConfirm::prepareCycleCard(item);
    open();
    click("BUTTON_OK");
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == StateMenuPopupMissingGold::Id; }));
    EXPECT_EQ(StateMenuPopupMissingGold::request().missingGold, price - 120);
    EXPECT_EQ(StateMenuPopupMissingGold::request().mode, StateMenuPopupMissingGold::CycleItem);
    // The missing gold popup gets 60 frames to leave before the second half opens the confirmation
    // again.
    missingGold->onBack();
    frames(60);

    // Currency 3 is paid in gems: 40 - 15 = 25 is the amount expected in the recorded push.
    item->setCost(40, 3);
    setResources(0, 15);
    StateMenuShopConfirm::prepareCycleCard(item);
    open();
    click("BUTTON_OK");
    EXPECT_TRUE(services.called("push 53 1 amount 25 reason 5"));
    // Nothing was cleared since the start of the test, so this covers the gold half as well.
    EXPECT_TRUE(session.sent.empty());
    EXPECT_TRUE(closedAfterFrames());
}

// A free item shows the free text and is bought for nothing; an item the
// next day replaced is not bought (the failure toast).
TEST_F(ShopConfirmCycle, AFreeItemAndAnItemGoneMeanwhile)
{
    LogicShopCycleItem* item = itemOf(LogicShopCycleItem::TYPE_SPELL);
    ASSERT_NE(item, nullptr);
    item->setCost(0, 0);
    // With both resources at zero the purchase can go through only if nothing is charged.
    setResources(0, 0);
    StateMenuShopConfirm::prepareCycleCard(item);
    open();
    EXPECT_EQ(text("PRICE"), "Free");
    EXPECT_FALSE(shown(node("PRICE_GOLD")));
    click("BUTTON_OK");
    EXPECT_EQ(session.sent.size(), 1u);
    EXPECT_TRUE(closedAfterFrames());

    runTick();
    StateMenuShopConfirm::prepareCycleCard(itemOf(LogicShopCycleItem::TYPE_SPELL));
    open();
    // The day changes after the popup was prepared and opened, so the click confirms an item of
    // the old day. The sent count stays at 1, which is the command of the free purchase above.
    nextShopDay();
    click("BUTTON_OK");
    EXPECT_EQ(session.sent.size(), 1u);
    ASSERT_FALSE(services.toasts.empty());
    EXPECT_TRUE(closedAfterFrames());
}

}  // namespace
