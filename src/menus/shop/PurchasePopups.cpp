/*
 * Runs the gem notices of the shop and sets up the avatar selection mask. The shared base loads
 * its layout on a fresh entry, fills in the text, and turns the OK button or a tap that no control
 * takes into a close. Callers hand over amounts through the static prepare() methods, which write
 * to the registered instance and so have to run before the popup is entered. Confirming the
 * missing gems popup reports what the gems were meant for, closes it with the purchase popups
 * beneath, and leads to the gems in the shop.
 */
#include "menus/shop/PurchasePopups.h"

#include <cstdint>
#include <cstdlib>

#include "battle/common/BattleStats.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/TextParts.h"
#include "foundation/text/StringFunctions.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/hub/StateMain.h"
#include "menus/shop/ShopSupport.h"
#include "menus/shop/StateMenuPopupMissingGold.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "platform/analytics/Analytics.h"
#include "screens/main/MainNodes.h"
#include "screens/shop/ScreenShop.h"

namespace kv {

namespace {

constexpr int32_t kClanCreateState = 15;

// Each constructor registers its object here. The destructors clear the pointer only if it is
// still their own, so destroying an older instance leaves a newer one registered.
StateMenuPopupMissingGems* g_missingGems = nullptr;
StateMenuPopupReceivedFreeGems* g_freeGems = nullptr;

// A purchase popup beneath closes through its own close (its closing flag
// keeps a second close from running).
void closeBeneath(int32_t id)
{
    // A negative index means the state is not on the stack, so there is nothing to close.
    if (f::StateMachine::findInStack(id) < 0) {
        return;
    }
    if (auto* menu = dynamic_cast<MenuState*>(f::StateMachine::getState(id))) {
        menu->close();
    }
}

}  // namespace

// The base class gets neither layout nor panel name, as enter() loads the file and sets the panel
// itself.
GemPopup::GemPopup(int32_t id, const char* layout)
    : MenuState(id, id == StateMenuPopupReceivedFreeGems::Id ? "Popup Received Free Gems" : "Popup Missing Gems",
                nullptr),
      m_popupLayout(layout)
{
    m_panelName = nullptr;
    m_closeForm = CloseForm::B;
    m_dimming = Dimming::Transition;
}

void GemPopup::enter(bool resumed)
{
    // The text is read here once, so a later prepare() does not alter a popup that is already open
    // or resumed.
    if (!resumed) {
        resetScreenRoot(*root());
        root()->removeAllChildren(true, true);
        std::string error;
        f::UILayoutLoader::loadFile(m_popupLayout, root(), true, &error);
        f::UINode* base = bind("BASE");
        setPanel(base);
        // INFO may be a text item node, which takes its text through its own setter; other nodes
        // go through the general helper.
        if (auto* info = dynamic_cast<f::UINodeItemText*>(bind("INFO", base))) {
            info->setText(infoText());
        } else {
            mainnodes::setText(bind("INFO", base), infoText());
        }
        bindUIFunctor(bind("BUTTON_OK", base), this, &GemPopup::onOk);
    }
    MenuState::enter(resumed);
    if (!resumed) {
        screenServices().playSound(OpenSound, 1.0f);
    }
}

void GemPopup::exit(bool removed)
{
    MenuState::exit(removed);
    if (removed) {
        // The panel is cleared first, since it points into the tree removed next.
        setPanel(nullptr);
        root()->removeAllChildren(true, true);
    }
}

void GemPopup::touchDown(int32_t id, int32_t x, int32_t y, float pressure)
{
    // While the popup closes, touches are swallowed here so that its controls no longer react.
    if (!closing()) {
        MenuState::touchDown(id, x, y, pressure);
    }
}

void GemPopup::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure)
{
    if (!closing()) {
        MenuState::touchMove(id, x, y, dx, dy, pressure);
    }
}

void GemPopup::touchUp(int32_t id, int32_t x, int32_t y)
{
    if (closing()) {
        return;
    }
    // A tap that no control handles closes the popup wherever it lands, inside the panel too.
    if (!UIInput::touchUp(id, x, y)) {
        closePopup();
    }
}

void GemPopup::onOk(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        closePopup();
    }
}

StateMenuPopupMissingGems::StateMenuPopupMissingGems() : GemPopup(Id, "/ui/menu/popup/popupMissingGems.txt")
{
    g_missingGems = this;
}

StateMenuPopupMissingGems::~StateMenuPopupMissingGems()
{
    if (g_missingGems == this) {
        g_missingGems = nullptr;
    }
}

StateMenuPopupMissingGems* StateMenuPopupMissingGems::instance() { return g_missingGems; }

// Does nothing when no instance is registered. The meaning of the two values depends on the kind;
// see reportPlanned().
void StateMenuPopupMissingGems::prepare(int32_t missingGems, int32_t kind, int32_t value1, int32_t value2)
{
    if (g_missingGems != nullptr) {
        g_missingGems->m_missing = missingGems;
        g_missingGems->m_kind = kind;
        g_missingGems->m_value1 = value1;
        g_missingGems->m_value2 = value2;
    }
}

std::string StateMenuPopupMissingGems::text(int32_t missingGems)
{
    // An amount of zero or less leaves the place of {0} empty instead of showing a number.
    return fillTextPart(shop::text(InfoText), "{0}", missingGems > 0 ? groupedNumberText(missingGems) : std::string());
}

void StateMenuPopupMissingGems::reportPlanned() const
{
    // Kinds 0, 1, 3 and 4 pass both extra values on, while 2, 5, 6 and 7 report the missing amount
    // alone. An unknown kind reports nothing.
    switch (m_kind) {
        case 0:
            Analytics::logGemsPlannedEggRush(m_missing, m_value1, m_value2);
            break;
        case 1:
            Analytics::logGemsPlannedEggBuy(m_missing, m_value1, m_value2);
            break;
        case 2:
            Analytics::logGemsPlannedGoldBuy(m_missing);
            break;
        case 3:
            Analytics::logGemsPlannedCardBuy(m_missing, m_value1, m_value2);
            break;
        case 4:
            Analytics::logGemsPlannedCardUpgrade(m_missing, m_value1, m_value2);
            break;
        case 5:
            Analytics::logGemsPlannedShopCycleItem(m_missing);
            break;
        case 6:
            Analytics::logGemsPlannedChallengeTries(m_missing);
            break;
        case 7:
            Analytics::logGemsPlanned(m_missing);
            break;
        default:
            break;
    }
}

void StateMenuPopupMissingGems::onOk(f::UINode*, int32_t event, void*)
{
    StateMain* hub = StateMain::instance();
    // The closing check keeps a second release from reporting the same purchase twice. Without a
    // hub there is no shop tab to go to, so the popup stays open.
    if (event != f::UIFunctorBase::Up || closing() || hub == nullptr) {
        return;
    }
    reportPlanned();
    closePopup();
    // The tab is selected after the popups have been told to close, and before the shop is asked
    // to scroll.
    hub->selectTab(ScreenShop::Tab);
    if (ScreenShop* shop = ScreenShop::instance()) {
        shop->scrollToGems();
    }
}

void StateMenuPopupMissingGems::closePopup()
{
    // Keeps a repeated call from closing the popups beneath a second time.
    if (closing()) {
        return;
    }
    close();
    // The purchase popups beneath go with it.
    closeBeneath(StateMenuPopupMissingGold::Id);
    closeBeneath(StateMenuShopConfirm::Id);
    closeBeneath(kClanCreateState);
    // Card info is closed through its own static method, so its place on the stack is checked here
    // and not in closeBeneath().
    if (f::StateMachine::findInStack(StateMenuCardInfo::Id) >= 0) {
        StateMenuCardInfo::close();
    }
}

StateMenuPopupReceivedFreeGems::StateMenuPopupReceivedFreeGems()
    : GemPopup(Id, "/ui/menu/popup/popupReceivedFreeGems.txt")
{
    g_freeGems = this;
}

StateMenuPopupReceivedFreeGems::~StateMenuPopupReceivedFreeGems()
{
    if (g_freeGems == this) {
        g_freeGems = nullptr;
    }
}

void StateMenuPopupReceivedFreeGems::prepare(int32_t amount)
{
    if (g_freeGems != nullptr) {
        g_freeGems->m_amount = amount;
    }
}

std::string StateMenuPopupReceivedFreeGems::text(int32_t amount)
{
    // Nothing received is "0", not a loss of nothing ("-0").
    const int32_t magnitude = amount >= 0 ? amount : (amount == INT32_MIN ? INT32_MAX : -amount);
    return signedChangeText(amount, groupedNumberText(magnitude));
}

StateMenuAvatarSelectMask::StateMenuAvatarSelectMask()
    : MenuState(Id, "Avatar Select Mask", "/ui/menu/avatar/popSelectMask.txt")
{
    m_panelName = "POP_MASK";
    m_closeForm = CloseForm::A;
    // A tap outside closes the mask, and this keeps that close silent.
    m_closeSound = false;
    m_closeOnOutsideTap = true;
}

}  // namespace kv
