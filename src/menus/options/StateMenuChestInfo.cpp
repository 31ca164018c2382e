/*
 * Shows one chest slot with its picture and the current price of opening it early, and buys it on
 * a tap. While the state is up it listens to the shop service; a successful purchase comes back
 * through onApiResult(), which opens the reward. The price is refreshed on a clock shared by all
 * instances rather than on each frame.
 */
#include "menus/options/StateMenuChestInfo.h"

#include <string>

#include "engine/ui/UIDefs.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/system/Time.h"
#include "menus/chest/StateMenuChestReward.h"
#include "online/web/OnlineController.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/UICard.h"
#include "screens/main/ChestManager.h"

namespace kv {

namespace {
// Entering does not reset it, so the first price refresh after opening depends on the time left
// over from before, unless someone sets it through refreshClock().
float g_chestInfoClock = 0.0f;
}

float& StateMenuChestInfo::refreshClock() { return g_chestInfoClock; }

StateMenuChestInfo::StateMenuChestInfo() : MenuState(Id, "Chest Info", "/ui/menu/chest/chestInfo.txt")
{
    m_panelName = "CHESTINFO";
    m_animType = 3;
    m_closeForm = CloseForm::B;
    m_closeSound = false;
    m_closeOnOutsideTap = true;
}

void StateMenuChestInfo::bindNodes()
{
    m_open = bind("OPEN", panel());
    bindUIFunctor(m_open, this, &StateMenuChestInfo::onOpenButton);
}

void StateMenuChestInfo::enter(bool resumed)
{
    MenuState::enter(resumed);
    if (!resumed) {
        // Registered on the first enter and released on removal, so the state still hears the shop
        // while another state covers it.
        Online::controller().setListener(Online::Api::TypeShop, this);
        showChest();
    }
}

void StateMenuChestInfo::showChest()
{
    auto* picture = dynamic_cast<f::UINodeItemSprite*>(bind("CHEST", panel()));
    // The slot index is checked before it is used on the profile's chests: valid values run from 0
    // to kChestSlots - 1.
    if (picture == nullptr || picture->atlas == nullptr || m_chest < 0 || m_chest >= WebProfile::kChestSlots) {
        return;
    }
    picture->frame = picture->atlas->frames.findFrame(UICard::chestIconName(webProfile().chests[m_chest].type));
}

void StateMenuChestInfo::exit(bool removed)
{
    MenuState::exit(removed);
    if (removed) {
        Online::controller().setListener(Online::Api::TypeShop, nullptr);
    }
}

void StateMenuChestInfo::update(float dt)
{
    MenuState::update(dt);
    g_chestInfoClock += dt;
    if (g_chestInfoClock >= RefreshSeconds) {
        // Back to zero, not reduced by the period: a long frame causes one refresh, not several in
        // a row.
        g_chestInfoClock = 0.0f;
        refreshCost();
    }
}

void StateMenuChestInfo::refreshCost()
{
    if (m_chest < 0 || m_chest >= WebProfile::kChestSlots) {
        return;
    }
    const WebProfile::Chest& chest = webProfile().chests[m_chest];
    // A chest whose end time has come keeps its last price and label: with an end time of 100 the
    // price is still refreshed at 99, but no longer at 100.
    if (chest.endTime <= f::Time::getSeconds(0)) {
        return;
    }
    // Stored as well as shown, because onOpenButton() sends this same number.
    m_cost = ChestManager::getLockedCost();
    if (auto* label = dynamic_cast<f::UINodeItemText*>(m_open != nullptr ? m_open->findChild("COST", true) : nullptr)) {
        label->setText(std::to_string(m_cost));
    }
}

void StateMenuChestInfo::onOpenButton(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    // The server prices the chest itself; the cost sent is only what was shown.
    if (Online::ApiShop* shop = Online::controller().shop()) {
        shop->buy(m_chest, m_cost);
    }
}

void StateMenuChestInfo::onApiResult(int32_t apiType, int32_t requestType, int32_t code)
{
    // Other answers, including a failed purchase, change nothing here and the panel stays open.
    if (apiType == Online::Api::TypeShop && requestType == 0 && code == 0) {
        // Whatever the last chest left behind is reset before the reward shows.
        StateMenuChestReward::prepare(m_chest, 0, 0);
        screenServices().openChestReward(m_chest);
    }
}

}  // namespace kv
