// The purchase confirmation in the game against the local server on fixture
// accounts: a slot chest's speed-up, unlock and enhance reach the server's
// saved home through its buttons, a gold pack bought for gems spins in the
// received gold popup and flies to the bar (short of gems: missing gems),
// and the crown chest shows its contents; a web-shop chest opens through its
// chest information.
#include "support/app/HubPeerFixture.h"

#include "app/states/AppScreenServices.h"
#include "battle/common/BattleStats.h"
#include "foundation/data/tables/LogicShopItemData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/chests/LogicClientHome.h"
#include "menus/hub/StateMain.h"
#include "menus/shop/StateMenuPopupGems.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "screens/ScreenServices.h"
#include "screens/bars/ResourceFlyIn.h"
#include "screens/main/MainNodes.h"
#include "support/app/AccountFixtures.h"
#include "visual/menu/UINodeItemChest.h"
#include "foundation/system/Time.h"
#include "menus/chest/StateMenuChestReward.h"
#include "menus/options/StateMenuChestInfo.h"
#include "online/web/OnlineController.h"
#include "online/web/WebApi.h"
#include "online/web/WebProfile.h"
#include "screens/main/ChestManager.h"
#include "screens/shop/ScreenShop.h"

namespace {

using kv::StateMenuShopConfirm;

class ShopConfirmChestPeer : public gamepeer::HubPeerFixture {
protected:
    static const LogicChest* slot(int32_t index)
    {
        return chests() != nullptr ? chests()->getChestSlot(index) : nullptr;
    }
    static void tapSlot(int32_t index) { tap(("CHEST" + std::to_string(index)).c_str()); }
    // Opens the confirmation of a slot and waits until it is shown.
    StateMenuShopConfirm* openSlot(int32_t index)
    {
        tapSlot(index);
        EXPECT_TRUE(framesUntil([] {
            return f::StateMachine::topStateId() == StateMenuShopConfirm::Id && !f::StateMachine::isTransitioning();
        }));
        return static_cast<StateMenuShopConfirm*>(f::StateMachine::getState(StateMenuShopConfirm::Id));
    }
    static f::UINode* node(StateMenuShopConfirm* state, const char* name)
    {
        return state != nullptr ? state->root()->findChild(name, false) : nullptr;
    }
    static bool closed() { return f::StateMachine::findInStack(StateMenuShopConfirm::Id) < 0; }
    StateMenuShopConfirm* openPack(const LogicShopItemData* pack)
    {
        // As the shop's gold cell asks for it.
        kv::screenServices().prepareShopItem(StateMenuShopConfirm::GoldPack, pack);
        f::StateMachine::requestPush(StateMenuShopConfirm::Id, 1);
        EXPECT_TRUE(framesUntil([] {
            return f::StateMachine::topStateId() == StateMenuShopConfirm::Id && !f::StateMachine::isTransitioning();
        }));
        return static_cast<StateMenuShopConfirm*>(f::StateMachine::getState(StateMenuShopConfirm::Id));
    }
};

// The unlocking chest's speed-up (100) opens it for gems; then the locked
// chest's unlock (101) starts its timer; the next login's home agrees.
TEST_F(ShopConfirmChestPeer, SpeedUpThenUnlockReachTheSavedHome)
{
    startAs("hub_chests");
    ASSERT_NE(slot(1), nullptr);
    ASSERT_TRUE(slot(1)->isUnlocking());
    const int32_t gems = ownAvatar()->getDiamonds();
    const int32_t cost = LogicStaticTables::getChestSkipCost(slot(1));
    ASSERT_GT(cost, 0);

    StateMenuShopConfirm* confirm = openSlot(1);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(StateMenuShopConfirm::request().mode, StateMenuShopConfirm::SpeedUp);
    EXPECT_EQ(kv::mainnodes::textOf(node(confirm, "PRICE")), kv::formatGroupedNumber(cost));
    click(node(confirm, "BUTTON_OK"));
    ASSERT_TRUE(framesUntil([] { return slot(1) != nullptr && slot(1)->isUnlocked(); }));
    EXPECT_EQ(ownAvatar()->getDiamonds(), gems - cost);
    ASSERT_TRUE(framesUntil(closed));

    confirm = openSlot(2);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(StateMenuShopConfirm::request().mode, StateMenuShopConfirm::Unlock);
    EXPECT_FALSE(confirm->gemPopupShown());
    click(node(confirm, "BUTTON_ENHANCE"));
    ASSERT_TRUE(framesUntil([] { return slot(2) != nullptr && slot(2)->isUnlocking(); }));
    ASSERT_TRUE(framesUntil(closed));
    EXPECT_FALSE(logged("command 505 failed"));
    EXPECT_FALSE(logged("command 502 failed"));

    loginAgain();
    ASSERT_NE(slot(1), nullptr);
    EXPECT_TRUE(slot(1)->isUnlocked());
    ASSERT_NE(slot(2), nullptr);
    EXPECT_TRUE(slot(2)->isUnlocking());
    EXPECT_EQ(ownAvatar()->getDiamonds(), gems - cost);
}

// While another chest unlocks, the enhance offer opens the gem popup; its
// confirm raises the chest a tier for the popup's price.
TEST_F(ShopConfirmChestPeer, EnhanceWhileAnotherUnlocksGoesThroughTheGemPopup)
{
    startAs("hub_chests");
    ASSERT_NE(slot(2), nullptr);
    const int32_t boost = slot(2)->getBoost();
    const int32_t gems = ownAvatar()->getDiamonds();
    StateMenuShopConfirm* confirm = openSlot(2);
    ASSERT_NE(confirm, nullptr);
    ASSERT_EQ(StateMenuShopConfirm::request().mode, StateMenuShopConfirm::Unlock);
    click(node(confirm, "BUTTON_ENHANCE"));
    ASSERT_TRUE(confirm->gemPopupShown());
    const int32_t price = static_cast<int32_t>(confirm->gemPopupPrice());
    EXPECT_GT(price, 0);
    EXPECT_EQ(kv::mainnodes::textOf(node(confirm, "G_PRICE")), kv::formatGroupedNumber(price));
    click(node(confirm, "G_BUTTON_OK"));
    ASSERT_TRUE(framesUntil([boost] { return slot(2) != nullptr && slot(2)->getBoost() > boost; }));
    EXPECT_EQ(ownAvatar()->getDiamonds(), gems - price);
    ASSERT_TRUE(framesUntil(closed));
    EXPECT_FALSE(logged("command 505 failed"));
}

}  // namespace

namespace {

// A gold pack confirmed in the popup (mode 0) is bought for gems on the
// server; the next login's home keeps the gold. Short of gems, the
// missing-gems popup opens and nothing is spent.
TEST_F(ShopConfirmChestPeer, AGoldPackIsBoughtForGemsOrAsksForMore)
{
    startAs("hub_chests");
    const LogicShopItemData* pack = LogicStaticTables::findShopItemByGlobalId(1001);
    ASSERT_NE(pack, nullptr);
    ASSERT_LT(ownAvatar()->getDiamonds(), pack->m_price);
    const int32_t poorGold = ownAvatar()->getGold();
    StateMenuShopConfirm* confirm = openPack(pack);
    ASSERT_NE(confirm, nullptr);
    click(node(confirm, "BUTTON_OK"));
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::findInStack(53) >= 0; }));
    EXPECT_EQ(kv::preparedMissingGems().reason, 2);
    EXPECT_EQ(ownAvatar()->getGold(), poorGold);
    stopGame();
    m_server->stop();
    m_server.reset();

    startAs("shop_gems_500");
    const int32_t gold = ownAvatar()->getGold();
    const int32_t gems = ownAvatar()->getDiamonds();
    confirm = openPack(pack);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(kv::mainnodes::textOf(node(confirm, "INFO")), std::string(kv::formatGroupedNumber(pack->m_value)) + " gold");
    click(node(confirm, "BUTTON_OK"));
    ASSERT_TRUE(framesUntil([gold, pack] { return ownAvatar()->getGold() == gold + pack->m_value; }));
    EXPECT_EQ(ownAvatar()->getDiamonds(), gems - pack->m_price);
    ASSERT_TRUE(framesUntil(closed));
    EXPECT_FALSE(logged("command 517 failed"));
    // The bought gold spins in its popup, then flies to the bar, whose
    // counter rises when it lands.
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::findInStack(kv::StateMenuPopupGems::Id) >= 0; }));
    auto* popup = static_cast<kv::StateMenuPopupGems*>(f::StateMachine::getState(kv::StateMenuPopupGems::Id));
    EXPECT_EQ(popup->kind(), 1);
    EXPECT_EQ(popup->amount(), pack->m_value);
    EXPECT_FLOAT_EQ(kv::resourceFlyIn().shown(1), static_cast<float>(gold)) << "not yet on the bar";
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::findInStack(kv::StateMenuPopupGems::Id) < 0; }));
    ASSERT_TRUE(framesUntil([gold, pack] { return kv::resourceFlyIn().shown(1) >= gold + pack->m_value; }));
    loginAgain();
    EXPECT_EQ(ownAvatar()->getGold(), gold + pack->m_value);
    EXPECT_EQ(ownAvatar()->getDiamonds(), gems - pack->m_price);
}

}  // namespace

namespace {

// The crown chest's panel opens its contents preview (mode 102): the chest
// with its contents and no price; its button only closes.
TEST_F(ShopConfirmChestPeer, TheCrownChestShowsItsContents)
{
    startAs("hub_chests");
    ASSERT_FALSE(chests()->hasStarChest());
    const int32_t gems = ownAvatar()->getDiamonds();
    tap("CHESTCROWN");
    ASSERT_TRUE(framesUntil([] {
        return f::StateMachine::topStateId() == StateMenuShopConfirm::Id && !f::StateMachine::isTransitioning();
    }));
    auto* confirm = static_cast<StateMenuShopConfirm*>(f::StateMachine::getState(StateMenuShopConfirm::Id));
    EXPECT_EQ(StateMenuShopConfirm::request().mode, StateMenuShopConfirm::Preview);
    ASSERT_NE(confirm->chestNode(), nullptr);
    EXPECT_EQ(confirm->chestNode()->chestType(), StateMenuShopConfirm::request().typeOrSlot);
    EXPECT_EQ(kv::mainnodes::textOf(node(confirm, "PRICE")), "OK");
    EXPECT_FALSE(kv::mainnodes::textOf(node(confirm, "ABOUT")).empty());
    click(node(confirm, "BUTTON_OK"));
    ASSERT_TRUE(framesUntil(closed));
    EXPECT_EQ(ownAvatar()->getDiamonds(), gems);
}

}  // namespace

namespace {

// A shop chest the web shop runs an offer on opens the chest information
// from the shop tab, its price comes in at the next whole second, and OPEN
// buys the chest from the server's web shop, whose answer opens the chest
// reward.
using ChestInfoPeer = gamepeer::HubPeerFixture;

TEST_F(ChestInfoPeer, AWebShopChestOpensFromTheShopTabThroughItsInformationToTheReward)
{
    startAs("shop_day");
    // The web API answered by the server's HTTP side, as the program sets it.
    const std::string web = m_server->getContentUrl();
    const std::string host = web.rfind("http://", 0) == 0 ? web.substr(7) : web;
    kv::Online::setApiHost(host);
    kv::Online::controller().attach(kv::Online::networkEngine(), "http://" + host + "/");
    kv::Online::ApiShop* shop = kv::Online::controller().shop();
    ASSERT_NE(shop, nullptr);

    // The shop tab's first chest, before the web shop runs anything on it:
    // the shop's own confirmation.
    kv::StateMain* hub = kv::StateMain::instance();
    ASSERT_NE(hub, nullptr);
    auto* screen = dynamic_cast<kv::ScreenShop*>(hub->getTabEntry(0).screen);
    ASSERT_NE(screen, nullptr);
    hub->selectTab(0);
    ASSERT_TRUE(framesUntil([&] { return !screen->rows().empty() && !f::StateMachine::isTransitioning(); }));
    int32_t cell = -1;
    for (size_t i = 0; i < screen->rows().size() && cell < 0; ++i) {
        if (screen->rows()[i].kind == kv::ShopListRow::Chest && screen->rows()[i].itemIndex == 0)
            cell = static_cast<int32_t>(i);
    }
    ASSERT_GE(cell, 0) << "no chest cell for the web shop's first entry";
    kv::webProfile().chests[0] = kv::WebProfile::Chest();
    screen->onItemTapped(screen->list(), cell, nullptr);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 26 && !f::StateMachine::isTransitioning(); }));
    f::StateMachine::pop();
    ASSERT_TRUE(framesUntil([] { return onHub() && !f::StateMachine::isTransitioning(); }));

    // An earlier purchase from the web shop: the server's answer lists its
    // chest 0 with an hour to run.
    shop->buy(0, 0);
    ASSERT_TRUE(framesUntil([] { return kv::webProfile().chests[0].endTime > f::Time::getSeconds(0); }));

    kv::StateMenuChestInfo::refreshClock() = 0.0f;
    screen->onItemTapped(screen->list(), cell, nullptr);
    ASSERT_TRUE(framesUntil([] {
        return f::StateMachine::topStateId() == kv::StateMenuChestInfo::Id && !f::StateMachine::isTransitioning();
    }));
    auto* info = dynamic_cast<kv::StateMenuChestInfo*>(f::StateMachine::getState(kv::StateMenuChestInfo::Id));
    ASSERT_NE(info, nullptr);
    f::UINode* open = info->root()->findChild("OPEN", false);
    ASSERT_NE(open, nullptr);
    f::UINode* costLabel = open->findChild("COST", false);
    ASSERT_NE(costLabel, nullptr);
    const std::string price = std::to_string(kv::ChestManager::getLockedCost());
    // The price comes in with the first refresh, a second after the clock
    // started, not at once.
    EXPECT_NE(kv::mainnodes::textOf(costLabel), price);
    ASSERT_TRUE(framesUntil([&] { return kv::mainnodes::textOf(costLabel) == price; }));
    EXPECT_EQ(info->cost(), kv::ChestManager::getLockedCost());

    // OPEN: the server's web shop sells it and the answer opens the reward.
    click(open);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateMenuChestReward::Id; }));
}

}  // namespace
