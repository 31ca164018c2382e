/*
 * Shows the shop's current offer in one registered popup and lets the player buy it or look at its
 * contents. bindNodes hands the loaded nodes to the item view, prepare() fills that view, and
 * onOpen either uses a fill made beforehand or makes one itself. While the popup is open, update()
 * keeps the remaining time current. A purchase, the back action and a tap outside all end in
 * hide(), which starts the panel's hide animation.
 */
#include "menus/shop/StateMenuSpecialOffer.h"

#include <cstdio>

#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "menus/hub/StateMain.h"
#include "menus/shop/ShopSupport.h"
#include "screens/bars/NavBarMain.h"

namespace kv {

namespace {

StateMenuSpecialOffer* g_specialOffer = nullptr;

}  // namespace

StateMenuSpecialOffer::StateMenuSpecialOffer()
    : MenuState(Id, "Special Offer", "/ui/menu/shop/popupSpecialOffer.txt")
{
    m_closeForm = CloseForm::None;
    g_specialOffer = this;
}

StateMenuSpecialOffer::~StateMenuSpecialOffer()
{
    if (g_specialOffer == this) {
        g_specialOffer = nullptr;
    }
}

bool StateMenuSpecialOffer::prepare()
{
    if (g_specialOffer == nullptr) {
        return false;
    }
    ShopItemView& view = g_specialOffer->m_view;
    view.reset();
    // Cleared before the setup, so a failed prepare cannot leave an earlier success standing for
    // the next opening.
    g_specialOffer->m_prepared = false;
    if (!view.setupSpecialOffer(true)) {
        return false;
    }
    view.updateAmountText();
    g_specialOffer->m_prepared = true;
    return true;
}

bool StateMenuSpecialOffer::isStarterPackOffer()
{
    LogicGameHome* home = shop::home();
    const LogicShop* shop = home != nullptr ? home->getShop() : nullptr;
    if (g_specialOffer == nullptr || shop == nullptr) {
        return false;
    }
    const ShopItemView& view = g_specialOffer->m_view;
    // An offer counts only while the view has a visible base node and an item id of 0 or more, so
    // this gives false before the nodes are bound.
    if (view.base == nullptr || (view.base->flags & f::UINode::Hidden) != 0 || view.shopItemId < 0) {
        return false;
    }
    return LogicStaticData::isStarterPackItem(view.shopItemId) && !shop->isStarterPackPurchased(view.shopItemId);
}

void StateMenuSpecialOffer::bindNodes()
{
    f::UINode* special = bind("SPECIAL_BASE");
    if (special != nullptr) {
        std::string error;
        f::UILayoutLoader::loadFile("/ui/menu/shop/shopSpecialOfferBig.txt", special, true, &error);
    }
    m_view.base = special;
    m_view.bigBase = special != nullptr ? special->findChild("BASE_SPEC_BIG", true) : nullptr;
    // Despite the field's name, this node is bound to onInfo below; buying is on bigBase.
    m_view.buyNode = special != nullptr ? special->findChild("FOCU_SPEC_BIG", true) : nullptr;
    m_view.bubbleText = m_view.bigBase != nullptr ? m_view.bigBase->findChild("BUBBLE_TEXT", false) : nullptr;
    // The offer's card is the popup's panel: the hub must not show through.
    if (auto* card = dynamic_cast<f::UINodeItem9Grid*>(m_view.bigBase != nullptr ? m_view.bigBase->findChild("PANEL", false)
                                                                                  : nullptr)) {
        card->solid = true;
    }
    m_view.infoButton = special != nullptr ? special->findChild("OFFER_INFO", false) : nullptr;
    m_view.infoIcon = special != nullptr ? special->findChild("INFO_ICON", false) : nullptr;
    // As on the shop tab: the offer's body buys, its corner shows the contents.
    bindUIFunctor(m_view.bigBase, this, &StateMenuSpecialOffer::onBuy);
    bindUIFunctor(m_view.buyNode, this, &StateMenuSpecialOffer::onInfo);
    // Touches that no node takes close the popup in touchUp, so both areas have to be touchable
    // for a tap on the card to reach its handler.
    for (f::UINode* button : {m_view.bigBase, m_view.buyNode}) {
        if (button != nullptr) {
            button->flags |= f::UINode::Touchable;
        }
    }
}

void StateMenuSpecialOffer::onOpen(bool resumed)
{
    if (resumed) {
        return;
    }
    // A successful prepare() sets m_prepared itself, so the flag is cleared after this line in
    // either case. Each fill thus serves one opening, and the next opening without a prepare call
    // fetches the offer again.
    const bool ready = m_prepared || prepare();
    m_prepared = false;
    if (ready) {
        return;
    }
    std::fprintf(stdout, "Special offer: no current offer to show, closed\n");
    std::fflush(stdout);
    hide();
}

void StateMenuSpecialOffer::unload()
{
    // The view is reset while its nodes still exist; the loaded card then goes before the base
    // class unloads the popup's own layout.
    m_view.reset();
    if (m_view.base != nullptr) {
        m_view.base->removeAllChildren(true, true);
    }
    MenuState::unload();
}

void StateMenuSpecialOffer::update(float dt)
{
    // The hub's update runs beneath: the shared animations and its timers.
    if (StateMain* hub = StateMain::instance()) {
        hub->update(dt);
    } else {
        MenuState::update(dt);
    }
    m_view.updateTimeText();
}

void StateMenuSpecialOffer::hide()
{
    if (f::UIAnimList* list = anims(); list != nullptr && panel() != nullptr) {
        list->hideWithResult(panel(), Id);
    }
}

void StateMenuSpecialOffer::onBack() { hide(); }

void StateMenuSpecialOffer::touchUp(int32_t id, int32_t x, int32_t y)
{
    // The transition test keeps a release during opening or closing from starting another hide.
    if (!UIInput::touchUp(id, x, y) && !f::StateMachine::isTransitioning()) {
        screenServices().playSound(CloseSound, 1.0f);
        hide();
    }
}

void StateMenuSpecialOffer::onBuy(f::UINode*, int32_t event, void*)
{
    // A purchase that buy() does not report as done leaves the popup open and the badge as it was.
    if (event != f::UIFunctorBase::Up || !m_view.buy()) {
        return;
    }
    // The shop tab's badge shows the purchase.
    if (StateMain* hub = StateMain::instance()) {
        hub->navBar().refreshShopBadge(hub->currentTab() == 0);
    }
    hide();
}

void StateMenuSpecialOffer::onInfo(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        m_view.showInfo();
    }
}

}  // namespace kv
