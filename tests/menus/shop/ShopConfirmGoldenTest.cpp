// The shop confirmation as the player sees it, on the app screens' golden
// set-up: a gold pack, a shop chest, a slot chest's speed-up, its unlock with
// the enhance offer's gem popup open, and a preview with its drop chances.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/ui/UIAnimList.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/shop/StateMenuCardUpgrade.h"
#include "menus/shop/StateMenuPopupMissingGold.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "menus/shop/ShopSupport.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopCycleItem_Chest.h"
#include "logic/shop/LogicShopCycleItem_Gold.h"
#include "logic/shop/LogicShopCycleItem_Spell.h"
#include "logic/shop/LogicShopItems.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainScreenFixture.h"
#include "support/ScriptedHome.h"
#include "support/app/UiGoldenFixture.h"
#include "support/gfx/GoldenImage.h"

namespace {

using kv::StateMenuShopConfirm;
using maintest::slotChest;

// Renders the confirmation popup, the missing gold popup and the card upgrade without a state
// machine and compares the pixels with stored pictures. A scripted home is entered into a client
// logic, which is handed to the popups through the global screen services. For the confirmation,
// open builds, prepares, enters and settles a popup, and drawn renders one frame of it. Time moves
// through update calls with a fixed step, so an animation's position does not depend on the speed
// of the machine. The global pointers lead into the fixture's members, so TearDown has to clear
// them before those members die.
class ShopConfirmPictures : public apptest::UiGoldenTest {
protected:
    void SetUp() override
    {
        apptest::UiGoldenTest::SetUp();
        // A failed ASSERT in the base set-up returns from that function alone, so the failure has
        // to be asked for here before more is built on it.
        if (HasFatalFailure()) {
            return;
        }
        kv::webProfile().flags = 0;
        hometest::ScriptedHome scripted = hometest::newScriptedHome();
        ASSERT_NE(scripted.home, nullptr);
        scripted.avatar->setArena(4);
        scripted.avatar->setDiamonds(500);
        // The fixture keeps the avatar alive while the logic uses the home; TearDown frees it
        // after the logic has released that home.
        m_avatar = std::move(scripted.avatar);
        logic.enterHome(scripted.home);
        // Slots 0 and 2 carry unlock times and slot 1 has none. The speed-up picture needs slot 2
        // and the unlock picture slot 1, with another chest already unlocking so that the enhance
        // offer appears.
        maintest::loadChests(logic.getHome(),
                             slotChest(0, 3, false, 10800, 3600) + ", " + slotChest(1, 5) + ", " +
                                 slotChest(2, 8, false, 28800, 600),
                             "");
        services.logic = &logic;
        services.anims = &anims;
        kv::setScreenServices(&services);
        f::setUIHost(&host);
    }
    void TearDown() override
    {
        // MissingGoldAndTheUpgrade never creates confirm, hence the null test. The popup exits and
        // is destroyed while the services, the host and the logic are still in place.
        if (confirm != nullptr) {
            confirm->exit(true);
            confirm.reset();
        }
        anims.clear();
        f::UINode::processDeferred();
        f::setUIHost(nullptr);
        kv::setScreenServices(nullptr);
        logic.releaseHomeAndBattle(true);
        m_avatar.reset();
        // The web profile outlives the fixture, so its flags go back to 0 for the tests that
        // follow.
        kv::webProfile().flags = 0;
        apptest::UiGoldenTest::TearDown();
    }
    // Prepared, entered and settled (its show animation ended).
    void open(const std::function<void()>& prepare)
    {
        // The popup before exits first, but its object is destroyed at the assignment below, after
        // the new one was built. The prepare calls are static and leave their request for enter,
        // so prepare has to run before it.
        if (confirm != nullptr) {
            confirm->exit(true);
        }
        anims.clear();
        confirm = std::make_unique<StateMenuShopConfirm>();
        prepare();
        confirm->enter(false);
        settle();
    }
    void settle()
    {
        // 40 steps of 1/60 s are about 0.67 s, long enough for the show animation and for a panel
        // opened by a click.
        for (int i = 0; i < 40; ++i) {
            confirm->update(1.0f / 60.0f);
        }
    }
    // Calls the node's listener directly with Down and then Up, with no touch position or hit
    // test, so the named node must have a listener. A missing node ends this helper alone; the
    // calling test goes on.
    void click(const char* name)
    {
        f::UINode* target = confirm->root()->findChild(name, false);
        ASSERT_NE(target, nullptr) << name;
        target->getListener()->invoke(target, f::UIFunctorBase::Down, nullptr);
        target->getListener()->invoke(target, f::UIFunctorBase::Up, nullptr);
    }
    f::ImageBuffer drawn()
    {
        // Without the clear, the picture drawn before would remain under this one.
        clearFrame();
        confirm->render();
        return readScreen();
    }
    static constexpr kvtest::GoldenTolerance kTolerance{3, 0.003};

    kv::ClientLogic logic;
    std::unique_ptr<LogicClientAvatar> m_avatar;
    kv::RecordingScreenServices services;
    f::UIAnimList anims;
    uitest::RecordingUIHost host;
    std::unique_ptr<StateMenuShopConfirm> confirm;
};

TEST_F(ShopConfirmPictures, EveryKindOfConfirmation)
{
    open([] { StateMenuShopConfirm::prepareShopItem(0, LogicStaticTables::findShopItemByGlobalId(1002)); });
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "menus/golden/confirm_gold_pack.png", kTolerance));

    open([] { StateMenuShopConfirm::prepareShopItem(2, LogicStaticTables::findShopItemByGlobalId(1013)); });
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "menus/golden/confirm_shop_chest.png", kTolerance));

    open([] { StateMenuShopConfirm::prepareChestSpeedUp(2); });
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "menus/golden/confirm_speed_up.png", kTolerance));

    open([] { StateMenuShopConfirm::prepareChestUnlock(1); });
    click("BUTTON_ENHANCE");
    settle();
    // Checked apart from the picture, so that a popup that did not open can be told from a
    // difference in drawing.
    EXPECT_TRUE(confirm->gemPopupShown());
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "menus/golden/confirm_unlock_gem_popup.png", kTolerance));

    open([] { StateMenuShopConfirm::prepareChestPreview(4, 10, 4, 0, "Crown chest"); });
    // The drop rates panel starts hidden, so it takes this click and another settle to bring it
    // into the picture.
    click("DROP_RATE_BU");
    settle();
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "menus/golden/confirm_preview_drop_rates.png", kTolerance));
}

// The day's cycle items: a card stacked three deep (ten of them), gold and
// a chest.
TEST_F(ShopConfirmPictures, CycleItems)
{
    // The items are built by hand so that the pictures do not depend on what a shop day happens to
    // offer.
    LogicShopItems items;
    auto* card = new LogicShopCycleItem_Spell();
    card->setSpell(logic.getHome()->getSpellDeck()->getSpell(0)->getDataId());
    // Three or more cards fill the whole stack, so 10 shows it three deep.
    card->setAmount(10);
    card->setRarity(0);
    card->setCost(20, 0);
    card->setSlotIndex(0);
    auto* gold = new LogicShopCycleItem_Gold();
    gold->setAmount(400);
    // Currency 3 is gems, while the card above costs gold, currency 0; the pictures thus cover
    // both price icons.
    gold->setCost(24, 3);
    gold->setSlotIndex(1);
    auto* chest = new LogicShopCycleItem_Chest(5, 0);
    chest->setCost(250, 3);
    chest->setSlotIndex(2);
    items.add(card);
    items.add(gold);
    items.add(chest);
    logic.getHome()->setShopItems(items, nullptr);
    // The items built here are deleted once the home has taken the list; what follows reads held,
    // the home's own list, and its size is asserted because positions 0 to 2 are used.
    items.deleteAll();
    const LogicShopItems& held = logic.getHome()->getShop()->getCycleItems();
    ASSERT_EQ(held.size(), 3);
    open([&held] { StateMenuShopConfirm::prepareCycleCard(held.get(0)); });
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "menus/golden/confirm_cycle_card.png", kTolerance));
    open([&held] { StateMenuShopConfirm::prepareCycleGold(held.get(1)); });
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "menus/golden/confirm_cycle_gold.png", kTolerance));
    open([&held] { StateMenuShopConfirm::prepareCycleChest(held.get(2)); });
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "menus/golden/confirm_cycle_chest.png", kTolerance));
}

// Missing gold over the screen, and the card upgrade a second into its
// counting over its world (the card at level index 3 shows level 5).
TEST_F(ShopConfirmPictures, MissingGoldAndTheUpgrade)
{
    kv::StateMenuPopupMissingGold missing;
    kv::StateMenuPopupMissingGold::prepareAmount(1234);
    missing.enter(false);
    // This popup is not the fixture's confirm, so settle cannot step it; the loop gives it the
    // same 40 frames.
    for (int i = 0; i < 40; ++i) {
        missing.update(1.0f / 60.0f);
    }
    clearFrame();
    missing.render();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "menus/golden/missing_gold.png", kTolerance));
    missing.exit(true);

    LogicSpell* card = logic.getHome()->getSpellDeck()->getSpell(0);
    card->setLevel(3);
    card->setCount(0);  // the fill happens; the refused upgrade sends nothing
    // The card information builds the statistics rows the upgrade counts.
    kv::StateMenuCardInfo info;
    info.load();
    kv::StateMenuCardUpgrade upgrade;
    upgrade.load();
    EXPECT_NE(kv::StateMenuCardUpgrade::prepare(card->getDataId()), 0);
    upgrade.enter(false);
    // 60 steps of 1/60 s make the one second at which the picture is taken.
    for (int i = 0; i < 60; ++i) {
        upgrade.update(1.0f / 60.0f);
    }
    // Progress strictly between 0 and 1 proves that the frame falls inside the counting; at either
    // end the picture would show a start or end state instead.
    EXPECT_GT(upgrade.statsProgress(), 0.0f);
    EXPECT_LT(upgrade.statsProgress(), 1.0f);
    EXPECT_GE(upgrade.statisticsRows(), 2);
    clearFrame();
    upgrade.render();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "menus/golden/card_upgrade_mid_count.png", kTolerance));
    // The upgrade leaves and unloads before the card information, whose statistics rows it uses.
    upgrade.exit(true);
    upgrade.unload();
    info.unload();
}

}  // namespace
