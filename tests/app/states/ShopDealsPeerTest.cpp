// The shop tab's daily deals in the game against the local server: the
// server gives a home without a day the day's deals, the tab shows each with
// its name and price and locks only the slots above the player's level, and
// a deal bought costs its price once, on the game's home and the server's.
#include "support/app/GamePeerFixture.h"

#include <string>

#include "engine/ui/UINode.h"
#include "engine/ui/state/StateMachine.h"
#include "battle/common/BattleStats.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycle.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "menus/hub/StateMain.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "screens/main/MainNodes.h"
#include "screens/shop/ScreenShop.h"

namespace {

// Runs the shop tab of a running game against a local server, through two tests on one fixture.
// The usual path is to set the server's day, start the game, open the tab with showShop, tap a
// deal, press the button of the confirmation and pump frames until the home marks the deal as
// purchased. A later login then loads the home again, so the same checks fall on what the server
// kept. Home and shop are looked up through static accessors at each use, because they can change
// under a running test.
class ShopDealsPeer : public gamepeer::GamePeerFixture {
protected:
    // Gives null while there is no home; the helpers below that use it without a check need a
    // started game.
    static const LogicShop* ownShop() { return ownHome() != nullptr ? ownHome()->getShop() : nullptr; }
    // A row without a cell and a cell without the named node both give an empty string, so a
    // missing label fails the callers' checks instead of crashing.
    static std::string cellText(const kv::ShopListRow& row, const char* name)
    {
        f::UINode* node = row.cell != nullptr ? row.cell->findChild(name, false) : nullptr;
        return node != nullptr ? kv::mainnodes::textOf(node) : std::string();
    }
    // Gives null if there is no hub, if the tab's entry holds another kind of screen, or if the
    // rows do not appear in time. It also waits for the transition to end, so that the caller's
    // first tap meets a settled screen.
    kv::ScreenShop* showShop()
    {
        kv::StateMain* hub = kv::StateMain::instance();
        if (hub == nullptr)
            return nullptr;
        auto* screen = dynamic_cast<kv::ScreenShop*>(hub->getTabEntry(kv::ScreenShop::Tab).screen);
        hub->selectTab(kv::ScreenShop::Tab);
        if (screen == nullptr ||
            !framesUntil([&] { return !screen->rows().empty() && !f::StateMachine::isTransitioning(); }))
            return nullptr;
        return screen;
    }
    // The day's deals as text (content and price of each).
    static std::string dealsText()
    {
        // Holds no purchase state, only content and cost, so the text taken before a purchase can
        // be compared with the one after it.
        std::string text;
        const LogicShopItems& items = ownShop()->getCycleItems();
        for (int32_t i = 0; i < items.size(); ++i) {
            if (const LogicShopCycleItem* item = items.get(i))
                text += std::string(item->getDebugString().c_str()) + " " + std::to_string(item->getCost()) + ";";
        }
        return text;
    }
    // Currency 0 is gold and any other value is read as diamonds, the same split the tests make
    // for themselves.
    static int32_t money(int32_t currency)
    {
        return currency == 0 ? ownAvatar()->getGold() : ownAvatar()->getDiamonds();
    }
    // Buys the first listed deal the player can pay through its confirmation:
    // its index in the day's items (-1: none could be bought).
    int32_t buyADeal(kv::ScreenShop* screen)
    {
        const LogicShop* shop = ownShop();
        for (size_t i = 0; i < screen->rows().size(); ++i) {
            const kv::ShopListRow& row = screen->rows()[i];
            const LogicShopCycleItem* item =
                row.kind == kv::ShopListRow::Cycle ? shop->getCycleItems().get(row.itemIndex) : nullptr;
            // Passes over rows that are not deals, free deals, deals already bought and deals
            // beyond the player's means. With 100 gold, a deal of 150 gold is skipped and a later
            // one of 80 is taken.
            if (item == nullptr || item->getCost() <= 0 || shop->getCycle()->isItemPurchased(item) ||
                money(item->getCurrency()) < item->getCost())
                continue;
            screen->onItemTapped(screen->list(), static_cast<int32_t>(i), nullptr);
            // The confirmation must be on top and settled before its state is fetched and its
            // button searched for.
            if (!framesUntil([] {
                    return f::StateMachine::topStateId() == kv::StateMenuShopConfirm::Id &&
                           !f::StateMachine::isTransitioning();
                }))
                return -1;
            auto* confirm =
                static_cast<kv::StateMenuShopConfirm*>(f::StateMachine::getState(kv::StateMenuShopConfirm::Id));
            f::UINode* ok = confirm->root()->findChild("BUTTON_OK", false);
            if (ok == nullptr)
                return -1;
            // The button gets a press and then a release, the two halves of one tap.
            ok->getListener()->invoke(ok, f::UIFunctorBase::Down, nullptr);
            ok->getListener()->invoke(ok, f::UIFunctorBase::Up, nullptr);
            const int32_t index = row.itemIndex;
            // The wait finds the shop and the item again by index on each try, so it keeps no item
            // pointer from one frame to the next. Running out of frames gives -1, the same as
            // finding nothing to buy.
            return framesUntil([&] { return ownShop()->getCycle()->isItemPurchased(ownShop()->getCycleItems().get(index)); })
                       ? index
                       : -1;
        }
        return -1;
    }
};

TEST_F(ShopDealsPeer, TheServersDayShowsItsDealsAndADealIsPaidOnce)
{
    // A Tuesday: no epic day.
    m_shopDate = 1780401600;
    // The day is set before the start, so the home is dealt for that day from its first login.
    startAs("hub_clan");
    const LogicShop* shop = ownShop();
    ASSERT_NE(shop, nullptr);
    const int32_t deals = shop->getCycleItems().size();
    ASSERT_GT(deals, 0) << "the server gave no deals";
    // Kept for the check after the second login: an equal seed shows that the server did not deal
    // the day anew.
    const int32_t seed = shop->getShopSeed();
    const int32_t level = ownAvatar()->getExpLevel();

    kv::ScreenShop* screen = showShop();
    ASSERT_NE(screen, nullptr);
    int32_t shown = 0;
    int32_t locked = 0;
    int32_t buy = -1;
    for (size_t i = 0; i < screen->rows().size(); ++i) {
        const kv::ShopListRow& row = screen->rows()[i];
        if (row.kind != kv::ShopListRow::Cycle)
            continue;
        SCOPED_TRACE("cell " + std::to_string(i));
        // An index past the day's items marks a locked slot. With 4 deals, rows 0 to 3 are deals
        // and a row with index 4 is locked.
        if (row.itemIndex >= deals) {
            ++locked;
            EXPECT_GT(row.requiredLevel, level) << "a slot the player's level opens is locked";
            // The lock's label must contain the number of the level that opens the slot, whatever
            // words stand around it.
            EXPECT_NE(kv::mainnodes::textOf(row.info).find(std::to_string(row.requiredLevel)), std::string::npos)
                << kv::mainnodes::textOf(row.info);
            continue;
        }
        ++shown;
        const LogicShopCycleItem* item = shop->getCycleItems().get(row.itemIndex);
        ASSERT_NE(item, nullptr);
        const std::string name = cellText(row, "NAME");
        // Searching backwards from position 0 can only match at the start, so this rejects a label
        // that begins with the prefix of a text key and was never turned into a name.
        EXPECT_FALSE(name.empty() || name.rfind("TID_", 0) == 0) << "name '" << name << "'";
        const std::string price = cellText(row, "PRICE");
        EXPECT_FALSE(price.empty());
        // A free deal needs only some text as its price; the exact number is compared for paid
        // deals alone.
        if (item->getCost() > 0) {
            EXPECT_EQ(price, std::string(kv::formatGroupedNumber(item->getCost())));
            const bool gold = item->getCurrency() == 0;
            const int32_t have = gold ? ownAvatar()->getGold() : ownAvatar()->getDiamonds();
            // Keeps the first affordable deal as a row number, not an item index, because the tap
            // below takes the row.
            if (buy < 0 && have >= item->getCost())
                buy = static_cast<int32_t>(i);
        }
    }
    EXPECT_EQ(shown, deals);
    EXPECT_GT(locked, 0) << "the fixture's level leaves slots to unlock";
    ASSERT_GE(buy, 0) << "no deal the fixture can pay";

    const LogicShopCycleItem* item = shop->getCycleItems().get(screen->rows()[size_t(buy)].itemIndex);
    const bool gold = item->getCurrency() == 0;
    const int32_t cost = item->getCost();
    // Reads the avatar on each call, so the same lambda serves before the purchase, after it and
    // after the new login.
    const auto money = [gold] { return gold ? ownAvatar()->getGold() : ownAvatar()->getDiamonds(); };
    const int32_t before = money();
    screen->onItemTapped(screen->list(), buy, nullptr);
    ASSERT_TRUE(framesUntil([] {
        return f::StateMachine::topStateId() == kv::StateMenuShopConfirm::Id && !f::StateMachine::isTransitioning();
    }));
    auto* confirm = static_cast<kv::StateMenuShopConfirm*>(f::StateMachine::getState(kv::StateMenuShopConfirm::Id));
    f::UINode* ok = confirm->root()->findChild("BUTTON_OK", false);
    ASSERT_NE(ok, nullptr);
    ok->getListener()->invoke(ok, f::UIFunctorBase::Down, nullptr);
    ok->getListener()->invoke(ok, f::UIFunctorBase::Up, nullptr);
    ASSERT_TRUE(framesUntil([&] { return ownShop()->getCycle()->isItemPurchased(item); }));
    EXPECT_EQ(money(), before - cost);
    EXPECT_FALSE(logged("failed"));

    // The server's saved home: the same day, bought once.
    const int32_t index = screen->rows()[size_t(buy)].itemIndex;
    // The index was copied before this call, and from here on the shop and the deal are looked up
    // afresh rather than through the earlier pointers.
    loginAgain();
    ASSERT_NE(ownShop(), nullptr);
    EXPECT_EQ(ownShop()->getShopSeed(), seed);
    ASSERT_EQ(ownShop()->getCycleItems().size(), deals);
    EXPECT_TRUE(ownShop()->getCycle()->isItemPurchased(ownShop()->getCycleItems().get(index)));
    // A second charge would show here: from 500 with a cost of 100 the balance must still be 400,
    // not 300.
    EXPECT_EQ(money(), before - cost);
}

}  // namespace

namespace {

// A day that ends while the player is on the hub: the server deals the next
// day into the running game, the shop tab lists it, what was bought the day
// before stays paid, and a deal of the new day costs its price once, on the
// game's home and the server's.
TEST_F(ShopDealsPeer, TheNextDayComesWithoutALoginAndIsPaidOnce)
{
    // A minute before Wednesday 3 June 2026, UTC.
    constexpr int64_t kMidnight = 1780444800;
    // One minute is left of the day, enough to buy a deal before the clock is moved on.
    m_shopClock = kMidnight - 60;
    startAs("hub_clan");
    kv::ScreenShop* screen = showShop();
    ASSERT_NE(screen, nullptr);
    const int32_t today = ownShop()->getDayOfYear();
    const std::string todaysDeals = dealsText();
    ASSERT_FALSE(todaysDeals.empty());
    EXPECT_LE(ownShop()->getRemainingSeconds(), 60);
    const int32_t gold = ownAvatar()->getGold();
    const int32_t gems = ownAvatar()->getDiamonds();
    const int32_t first = buyADeal(screen);
    ASSERT_GE(first, 0) << "no deal of the day the fixture can pay";
    // Cost and currency are read before the day changes, since the same index names another deal
    // afterwards.
    const int32_t firstCost = ownShop()->getCycleItems().get(first)->getCost();
    const int32_t firstCurrency = ownShop()->getCycleItems().get(first)->getCurrency();
    const int32_t goldAfterFirst = ownAvatar()->getGold();
    const int32_t gemsAfterFirst = ownAvatar()->getDiamonds();
    EXPECT_EQ(money(firstCurrency), (firstCurrency == 0 ? gold : gems) - firstCost);
    // Won battles' gold taken today: the next day starts the count again.
    ownHome()->getAvatar()->setDailyWinRewardCount(7);

    // The clock jumps 61 seconds in one step, and only frames follow: no login and no change of
    // tab, so the new day has to reach the running game by itself.
    m_shopClock = kMidnight + 1;
    // Adding one to the day of the year works because the date lies in June; it would not hold
    // across a year's end.
    ASSERT_TRUE(framesUntil([&] { return ownShop()->getDayOfYear() == today + 1; }))
        << "the day ended and no next day came";
    EXPECT_NE(dealsText(), todaysDeals);
    // One second after midnight 86399 seconds are left, so the bound of 86340 gives the test
    // nearly a minute to get here.
    EXPECT_GT(ownShop()->getRemainingSeconds(), 86400 - 60) << "the new day counts down from midnight";
    EXPECT_EQ(ownAvatar()->getGold(), goldAfterFirst);
    EXPECT_EQ(ownAvatar()->getDiamonds(), gemsAfterFirst);
    // The count was set to 7 above, so a 0 here shows a reset and not a value that was never
    // touched.
    EXPECT_EQ(ownAvatar()->getDailyWinRewardCount(), 0);
    // The tab lists the new day's deals at their prices.
    frame();
    // Reads the rows of the screen opened the day before, which shows that the open tab was
    // refilled. Rows without an item of the day, such as locked slots, are not counted.
    int32_t listed = 0;
    for (const kv::ShopListRow& row : screen->rows()) {
        const LogicShopCycleItem* item =
            row.kind == kv::ShopListRow::Cycle ? ownShop()->getCycleItems().get(row.itemIndex) : nullptr;
        if (item == nullptr)
            continue;
        ++listed;
        EXPECT_FALSE(ownShop()->getCycle()->isItemPurchased(item));
        if (item->getCost() > 0) {
            EXPECT_EQ(cellText(row, "PRICE"), std::string(kv::formatGroupedNumber(item->getCost())));
        }
    }
    EXPECT_EQ(listed, ownShop()->getCycleItems().size());

    const std::string nextDeals = dealsText();
    const int32_t second = buyADeal(screen);
    ASSERT_GE(second, 0) << "no deal of the new day the fixture can pay";
    const int32_t secondCost = ownShop()->getCycleItems().get(second)->getCost();
    const int32_t secondCurrency = ownShop()->getCycleItems().get(second)->getCurrency();
    // Only one balance pays for the second deal. With 900 gold and 200 gems left, a deal of 50
    // gems gives 900 and 150.
    const int32_t goldNow = goldAfterFirst - (secondCurrency == 0 ? secondCost : 0);
    const int32_t gemsNow = gemsAfterFirst - (secondCurrency == 0 ? 0 : secondCost);
    EXPECT_EQ(ownAvatar()->getGold(), goldNow);
    EXPECT_EQ(ownAvatar()->getDiamonds(), gemsNow);
    EXPECT_FALSE(logged("failed"));

    // The server's saved home: the new day, its deal bought once, both
    // days' purchases paid.
    loginAgain();
    ASSERT_NE(ownShop(), nullptr);
    EXPECT_EQ(ownShop()->getDayOfYear(), today + 1);
    // The text was taken before the second purchase and must be the same after the login, in
    // content, price and order.
    EXPECT_EQ(dealsText(), nextDeals);
    EXPECT_TRUE(ownShop()->getCycle()->isItemPurchased(ownShop()->getCycleItems().get(second)));
    EXPECT_EQ(ownAvatar()->getGold(), goldNow);
    EXPECT_EQ(ownAvatar()->getDiamonds(), gemsNow);
    EXPECT_EQ(ownAvatar()->getDailyWinRewardCount(), 0);
}

}  // namespace
