/*
 * Offers a video in exchange for a better free chest. The two chest buttons share preview and
 * differ just in the boost they pass, which opens the shop's confirm state on top of this one. The
 * OK button starts the video and closes the popup, and nothing here changes the chest itself.
 */
#include "menus/progress/StateMenuFreeEggBoost.h"

#include "engine/ui/UIText.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "platform/services/Platform.h"
#include "screens/ScreenServices.h"

namespace kv {

StateMenuFreeEggBoost::StateMenuFreeEggBoost()
    : MenuState(Id, "Popup Free Egg Boost", "/ui/menu/popup/popupEggDoubleReward.txt")
{
    m_closeForm = CloseForm::B;
    m_closeOnOutsideTap = true;
    m_backgroundUpdate = true;
}

void StateMenuFreeEggBoost::bindNodes()
{
    f::UINode* base = panel();
    bindUIFunctor(bind("INFO_BUTTON", base), this, &StateMenuFreeEggBoost::onInfo);
    bindUIFunctor(bind("BUT_DEFAULT", base), this, &StateMenuFreeEggBoost::onDefault);
    bindUIFunctor(bind("BUT_BOOSTED", base), this, &StateMenuFreeEggBoost::onBoosted);
    bindUIFunctor(bind("BUTTON_OK", base), this, &StateMenuFreeEggBoost::onOk);
    // The cancel button is optional: back and an outside tap close as well.
    if (base != nullptr) {
        bindUIFunctor(base->findDirectChild("BUTTON_CANCEL"), this, &StateMenuFreeEggBoost::onCancel);
    }
}

void StateMenuFreeEggBoost::enter(bool resumed)
{
    MenuState::enter(resumed);
    // Skipped on resume, so coming back from a chest preview doesn't play the opening sound again.
    if (!resumed) screenServices().playSound(OpenSound, 1.0f);
}

void StateMenuFreeEggBoost::onInfo(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) return;
    TooltipRequest tooltip;
    tooltip.at = sender;
    tooltip.text = f::Ui::parseRichText(Localization::getTextByIndex(InfoText).c_str());
    tooltip.side = 2;
    tooltip.offset[0] = 25.0f;
    tooltip.minSeconds = 1.0f;
    screenServices().showTooltip(tooltip);
}

// Needs the avatar for its arena, on which the previewed contents depend; without one nothing is
// pushed.
void StateMenuFreeEggBoost::preview(int32_t boost)
{
    ClientLogic* logic = screenServices().clientLogic();
    LogicGameHome* home = logic != nullptr ? logic->getHome() : nullptr;
    if (home == nullptr || home->getAvatar() == nullptr) return;
    // Fills the confirm state before the push below, so that it opens with this chest.
    StateMenuShopConfirm::prepareChestPreview(FreeChestKind, FreeChestType, home->getAvatar()->getArena(), boost, "");
    f::StateMachine::requestPush(StateMenuShopConfirm::Id, 1);
}

void StateMenuFreeEggBoost::onDefault(f::UINode*, int32_t event, void*)
{
    // A boost of 0 previews the plain chest; onBoosted passes DoubledBoost instead. Both ignore
    // taps once the popup is closing, so no preview is pushed over a popup on its way out.
    if (event == f::UIFunctorBase::Up && !closing()) preview(0);
}

void StateMenuFreeEggBoost::onBoosted(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up && !closing()) preview(DoubledBoost);
}

void StateMenuFreeEggBoost::onOk(f::UINode*, int32_t event, void*)
{
    // The closing test stops a quick second tap from asking for the video twice.
    if (event != f::UIFunctorBase::Up || closing()) return;
    // The chest doubles when the video reports its end (completed or
    // skipped), not here.
    f::Platform::showAd(Placement);
    close();
}

void StateMenuFreeEggBoost::onCancel(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) close();
}

}  // namespace kv
