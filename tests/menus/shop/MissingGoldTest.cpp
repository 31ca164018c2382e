// Missing gold and the card upgrade on a client logic at home: what the
// popup says and costs, what its confirm sends in each mode, and the
// upgrade's celebration (shown only for an upgrade that went out).
#include "battle/common/BattleStats.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopItems.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "menus/shop/ShopFixture.h"
#include "online/web/OnlineController.h"

namespace {

using kv::StateMenuCardUpgrade;
using kv::StateMenuPopupMissingGold;

class MissingGold : public shoptest::ShopMenus {
protected:
    // The first deck card at level index 3 with plenty of copies; no gold.
    LogicSpell* upgradableCard()
    {
        LogicSpell* card = clientHome()->getSpellDeck()->getSpell(0);
        card->setLevel(3);
        card->setCount(5000);
        clientHome()->getAvatar()->setCommodityCount(LogicAvatar::TYPE_RESOURCES, LogicAvatar::GOLD, 0);
        return card;
    }
    bool toasted() const { return !services.toasts.empty(); }
};

TEST_F(MissingGold, SaysHowMuchIsShortAndItsPrice)
{
    const struct {
        int32_t missing;
        std::string info;
    } cases[] = {{0, "Missing gold"},
                 {57, "Missing 57 gold"},
                 {12345, "Missing " + std::string(kv::formatGroupedNumber(12345)) + " gold"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        StateMenuPopupMissingGold::prepareAmount(c.missing);
        open(StateMenuPopupMissingGold::Id);
        EXPECT_EQ(text("INFO"), c.info);
        EXPECT_EQ(text("PRICE"), kv::formatGroupedNumber(LogicStaticData::getResourceDiamondCost(c.missing)));
        missingGold->onBack();
        EXPECT_TRUE(closedAfterFrames(StateMenuPopupMissingGold::Id));
    }
}

// Gold only: bought when the gems cover it, else the missing-gems popup
// (reason 7) with nothing sent; the popup closes either way.
TEST_F(MissingGold, BuysExactlyTheMissingGold)
{
    clientHome()->getAvatar()->setDiamonds(1000);
    StateMenuPopupMissingGold::prepareAmount(300);
    open(StateMenuPopupMissingGold::Id);
    click("BUTTON_OK");
    EXPECT_TRUE(closedAfterFrames(StateMenuPopupMissingGold::Id));
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0]->getType(), 507);
    EXPECT_TRUE(services.called("sound 142"));

    clientHome()->getAvatar()->setDiamonds(0);
    open(StateMenuPopupMissingGold::Id);
    click("BUTTON_OK");
    EXPECT_TRUE(closedAfterFrames(StateMenuPopupMissingGold::Id));
    EXPECT_TRUE(services.called("push 53 1 amount 0 reason 7"));
    EXPECT_EQ(session.sent.size(), 1u) << "nothing more sent";
}

// Card upgrade mode: the gold and the upgrade go out as one command and the
// celebration shows the new level (index 3 shows 5); short of gems the
// missing-gems popup (reason 4); a card the player does not own is refused
// with the failure toast and no celebration.
TEST_F(MissingGold, TheCardUpgradeIsCelebratedOnlyWhenSent)
{
    const int32_t unit = upgradableCard()->getDataId();
    const int32_t cost = LogicStaticData::getUnitUpgradeCost(4, unit);
    ASSERT_GT(cost, 0);
    clientHome()->getAvatar()->setDiamonds(0);
    StateMenuPopupMissingGold::prepareCardUpgrade(cost, unit);
    open(StateMenuPopupMissingGold::Id);
    click("BUTTON_OK");
    EXPECT_TRUE(closedAfterFrames(StateMenuPopupMissingGold::Id));
    EXPECT_TRUE(services.called("push 53 1 amount 0 reason 4"));
    EXPECT_TRUE(session.sent.empty());

    clientHome()->getAvatar()->setDiamonds(100000);
    open(StateMenuPopupMissingGold::Id);
    click("BUTTON_OK");
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == StateMenuCardUpgrade::Id; }));
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0]->getType(), 507);
    EXPECT_EQ(text("LEVEL"), "Level 5");
    EXPECT_EQ(upgrade->unit(), unit);
    EXPECT_EQ(upgrade->level(), 3);
    ASSERT_TRUE(framesUntil([] { return !f::StateMachine::isTransitioning(); }));
    upgrade->onBack();
    ASSERT_TRUE(closedAfterFrames(StateMenuCardUpgrade::Id));

    services.toasts.clear();
    int32_t unowned = 0;
    while (unowned < 64 && clientHome()->getSpellByData(unowned) != nullptr)
        ++unowned;
    ASSERT_LT(unowned, 64) << "a card the sample home lacks";
    StateMenuPopupMissingGold::prepareCardUpgrade(cost, unowned);
    open(StateMenuPopupMissingGold::Id);
    click("BUTTON_OK");
    EXPECT_TRUE(closedAfterFrames(StateMenuPopupMissingGold::Id));
    EXPECT_TRUE(toasted());
    EXPECT_EQ(session.sent.size(), 1u);
    EXPECT_LT(f::StateMachine::findInStack(StateMenuCardUpgrade::Id), 0);
}

// Leaving the celebration leaves no listener on the shop answers.
TEST_F(MissingGold, TheCardUpgradeLeavesNoShopListener)
{
    kv::Online::Controller& online = kv::Online::controller();
    if (online.getApi(kv::Online::Api::TypeShop) == nullptr) {
        online.createApis();
    }
    kv::Online::Api* shop = online.getApi(kv::Online::Api::TypeShop);
    ASSERT_NE(shop, nullptr);
    struct Quiet : kv::Online::Api::Listener {
        void onApiResult(int32_t, int32_t, int32_t) override {}
    };
    static Quiet earlier;
    shop->setListener(&earlier);
    StateMenuCardUpgrade::prepare(upgradableCard()->getDataId());
    open(StateMenuCardUpgrade::Id);
    ASSERT_TRUE(framesUntil([] { return !f::StateMachine::isTransitioning(); }));
    EXPECT_EQ(shop->getListener(), &earlier) << "entering keeps it";
    upgrade->onBack();
    ASSERT_TRUE(closedAfterFrames(StateMenuCardUpgrade::Id));
    EXPECT_EQ(shop->getListener(), nullptr);
    shop->setListener(nullptr);
}

// A cycle item the next shop day replaced is not bought: the failure toast.
TEST_F(MissingGold, ACycleItemGoneMeanwhileIsNotBought)
{
    nextShopDay();
    const LogicShopItems& items = clientHome()->getShop()->getCycleItems();
    ASSERT_GT(items.size(), 0);
    clientHome()->getAvatar()->setDiamonds(100000);
    StateMenuPopupMissingGold::prepareCycleItem(100, items.get(0));
    nextShopDay();
    open(StateMenuPopupMissingGold::Id);
    click("BUTTON_OK");
    EXPECT_TRUE(closedAfterFrames(StateMenuPopupMissingGold::Id));
    EXPECT_TRUE(toasted());
    EXPECT_TRUE(session.sent.empty());
}

// The statistics wait 0.75 s, then count for a second; an outside tap
// closes the celebration and takes the card information under it away.
TEST_F(MissingGold, TheUpgradeCountsThenClosesWithTheCardInformation)
{
    const int32_t unit = upgradableCard()->getDataId();
    clientHome()->getAvatar()->setDiamonds(100000);
    f::StateMachine::push(1, 1);
    frames(30);
    ASSERT_EQ(StateMenuCardUpgrade::prepare(unit), 0);
    open(StateMenuCardUpgrade::Id);
    EXPECT_FLOAT_EQ(upgrade->statsProgress(), 0.0f) << "half a second in";
    frames(30);
    EXPECT_GT(upgrade->statsProgress(), 0.0f);
    EXPECT_LT(upgrade->statsProgress(), 1.0f);
    frames(60);
    EXPECT_FLOAT_EQ(upgrade->statsProgress(), 1.0f);
    touch(5, 5);
    ASSERT_TRUE(closedAfterFrames(StateMenuCardUpgrade::Id));
    EXPECT_LT(f::StateMachine::findInStack(1), 0);
}

}  // namespace
