/*
 * Offers to cover a gold shortage with gems and then carries on with what the player was buying. A
 * prepare method must fill the shared request before the state is pushed, because enter, update
 * and onConfirm all read it from there. The confirm closes the popup, checks the gem purchase and
 * branches on the request's mode. Too few gems lead to the missing gems screen, other failures to
 * the shared toast, and a success plays the buy sound; the item and upgrade paths also log
 * analytics.
 */
#include "menus/shop/StateMenuPopupMissingGold.h"

#include "battle/common/BattleStats.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/TextParts.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "menus/hub/StateMain.h"
#include "menus/shop/ShopSupport.h"
#include "menus/shop/StateMenuCardUpgrade.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "platform/analytics/Analytics.h"
#include "screens/main/MainNodes.h"

namespace kv {

namespace {

constexpr const char* kLayout = "/ui/menu/popup/popupMissingGold.txt";
constexpr int32_t kNotEnoughGems = 5;

StateMenuPopupMissingGold::Request g_goldRequest;

std::string infoText(int32_t missing)
{
    // A shortage of 0 or less leaves the number out of the sentence instead of printing it.
    return fillTextPart(shop::text(StateMenuPopupMissingGold::InfoText), "{0}",
                        missing > 0 ? formatGroupedNumber(missing) : "");
}

}  // namespace

StateMenuPopupMissingGold::StateMenuPopupMissingGold() : MenuState(Id, "Popup Missing Gold", nullptr)
{
    // No layout or panel name goes to the base, because enter loads the layout and sets the panel
    // itself.
    m_panelName = nullptr;
    m_closeForm = CloseForm::B;
    m_closeSound = false;
    m_closeOnOutsideTap = true;
    m_dimming = Dimming::Transition;
}

// The unit and cycle fields may still hold an earlier request's values; the GoldOnly paths do not
// read them.
void StateMenuPopupMissingGold::prepareAmount(int32_t missingGold)
{
    g_goldRequest.missingGold = missingGold;
    g_goldRequest.mode = GoldOnly;
}

void StateMenuPopupMissingGold::prepareCardUpgrade(int32_t missingGold, int32_t unit)
{
    g_goldRequest.missingGold = missingGold;
    g_goldRequest.unit = unit;
    g_goldRequest.mode = CardUpgrade;
    g_goldRequest.cycleIndex = -1;
    g_goldRequest.cycleDay = -1;
}

void StateMenuPopupMissingGold::prepareCycleItem(int32_t missingGold, const LogicShopCycleItem* item)
{
    g_goldRequest.missingGold = missingGold;
    g_goldRequest.unit = -1;
    g_goldRequest.mode = CycleItem;
    // The item is remembered by slot and day, not by pointer, since the shop may replace its items
    // while the popup is open. With no item or shop both stay -1, which findCycleItem later
    // answers with null.
    g_goldRequest.cycleIndex = -1;
    g_goldRequest.cycleDay = -1;
    LogicGameHome* game = shop::home();
    const LogicShop* shop = game != nullptr ? game->getShop() : nullptr;
    if (item != nullptr && shop != nullptr) {
        g_goldRequest.cycleIndex = item->getSlotIndex();
        g_goldRequest.cycleDay = shop->getShopDay();
    }
}

// Returns the shared request itself, so its contents change with the next prepare call.
const StateMenuPopupMissingGold::Request& StateMenuPopupMissingGold::request() { return g_goldRequest; }

void StateMenuPopupMissingGold::enter(bool resumed)
{
    if (!resumed) {
        resetScreenRoot(*root());
        // Each new entry rebuilds the content from an empty root, so the texts fit the current
        // request and nothing is doubled. It runs before the base enter, which then finds the
        // panel in place.
        root()->removeAllChildren(true, true);
        std::string error;
        f::UILayoutLoader::loadFile(kLayout, root(), true, &error);
        f::UINode* base = bind("BASE");
        setPanel(base);
        mainnodes::setText(bind("INFO", base), infoText(g_goldRequest.missingGold));
        mainnodes::setText(bind("PRICE", base),
                           formatGroupedNumber(LogicStaticData::getResourceDiamondCost(g_goldRequest.missingGold)));
        bindUIFunctor(bind("BUTTON_OK", base), this, &StateMenuPopupMissingGold::onConfirm);
    }
    MenuState::enter(resumed);
}

void StateMenuPopupMissingGold::exit(bool removed)
{
    MenuState::exit(removed);
    if (removed) {
        // The panel pointer is cleared before its node is removed, so it is not left pointing at a
        // removed one.
        setPanel(nullptr);
        root()->removeAllChildren(true, true);
    }
}

void StateMenuPopupMissingGold::update(float dt)
{
    // CycleItem and GoldOnly hand the frame to the state beneath and return. CardUpgrade, or a
    // mode whose state is not there, falls through to advancing the animations directly.
    if (g_goldRequest.mode == CycleItem) {
        // The day's offer's confirmation closes as this opens; its update still
        // runs for its kind, so the hub keeps running beneath both.
        if (f::StateI* confirm = f::StateMachine::getState(StateMenuShopConfirm::Id)) {
            confirm->update(dt);
            return;
        }
    } else if (g_goldRequest.mode == GoldOnly) {
        if (StateMain* hub = StateMain::instance(); hub != nullptr && f::StateMachine::findInStack(StateMain::Id) >= 0) {
            hub->update(dt);
            return;
        }
    }
    if (f::UIAnimList* list = anims()) {
        list->update(dt);
    }
}

void StateMenuPopupMissingGold::onConfirm(f::UINode*, int32_t event, void*)
{
    // The closing test keeps a second tap during the fade from buying twice.
    if (event != f::UIFunctorBase::Up || closing()) {
        return;
    }
    // The popup goes whatever the purchase does.
    close();
    ClientLogic* logic = screenServices().clientLogic();
    if (logic == nullptr) {
        shop::showFailure();
        return;
    }
    const int32_t missing = g_goldRequest.missingGold;
    // Called with true this only yields the check result that the branches share; the GoldOnly
    // branch calls it again with false to make the purchase.
    const int32_t check = logic->buyResources(missing, true);
    ScreenServices& services = screenServices();
    switch (g_goldRequest.mode) {
        case CycleItem:
            confirmCycleItem(check);
            break;
        case CardUpgrade:
            confirmCardUpgrade(check);
            break;
        case GoldOnly:
            // Too few gems is also a nonzero result, so it has to be tested before the general
            // failure.
            if (check == kNotEnoughGems) {
                services.openMissingGems(MissingGemsRequest{0, 7, -1, -1});
            } else if (check != 0 || logic->buyResources(missing, false) != 0) {
                shop::showFailure();
            } else {
                services.playSound(BuySound, 1.0f);
            }
            break;
        default:
            break;
    }
}

// Relies on onConfirm having ruled out null client logic. The gold is not bought in a step of its
// own here; only the item purchase is sent.
void StateMenuPopupMissingGold::confirmCycleItem(int32_t check)
{
    ScreenServices& services = screenServices();
    if (check == kNotEnoughGems) {
        services.openMissingGems(MissingGemsRequest{0, 3, -1, -1});
        return;
    }
    const LogicShopCycleItem* item = shop::findCycleItem(g_goldRequest.cycleIndex, g_goldRequest.cycleDay);
    ClientLogic* logic = services.clientLogic();
    // The order matters: the purchase is sent only if the check passed and the item still exists.
    // If the shop day changed from 10 to 11 while the popup was open, the item is null and the
    // player gets the failure toast with nothing bought.
    if (check != 0 || item == nullptr || logic->buyShopCycleItem(item, false) != 0) {
        shop::showFailure();
        return;
    }
    services.playSound(BuySound, 1.0f);
    const shop::CycleItemView view = shop::readCycleItem(*item);
    Analytics::logGoldConvertedShopCycleItem(g_goldRequest.missingGold, item->getSlotIndex());
    // Only cards and epic-day gifts have a unit. A chest, for example, is logged with amount 1,
    // unit -1 and level -1, and the unit event below is skipped.
    const int32_t level = view.unit >= 0 ? logic->getUnitDisplayLevel(view.unit) : -1;
    if (view.unit >= 0) {
        Analytics::logUnitBought(view.unit, level, 0, 0);
    }
    Analytics::logShopCycleItemBought(item->getSlotIndex(), view.amount, view.currency, 0, 0, view.chest, view.unit,
                                      level);
}

void StateMenuPopupMissingGold::confirmCardUpgrade(int32_t check)
{
    ScreenServices& services = screenServices();
    ClientLogic* logic = services.clientLogic();
    const int32_t unit = g_goldRequest.unit;
    // Read before prepare sends the upgrade, so the missing gems request and the analytics both
    // carry the level the player had when confirming.
    const int32_t level = logic->getUnitDisplayLevel(unit);
    if (check == kNotEnoughGems) {
        services.openMissingGems(MissingGemsRequest{0, 4, unit, level});
        return;
    }
    if (check != 0) {
        shop::showFailure();
        return;
    }
    // The upgrade itself buys the missing gold with it; the celebration
    // follows only a request that went out.
    if (StateMenuCardUpgrade::prepare(unit) != 0) {
        shop::showFailure();
        return;
    }
    services.playSound(BuySound, 1.0f);
    Analytics::logGoldConvertedCardUpgrade(g_goldRequest.missingGold, unit, level);
    f::StateMachine::requestPush(StateMenuCardUpgrade::Id, 0);
}

}  // namespace kv
