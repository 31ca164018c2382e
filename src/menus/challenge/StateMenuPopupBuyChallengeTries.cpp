/*
 * Sells new challenge tries for gems. Opening puts the mode's entry cost on the confirm button;
 * confirming asks the client logic to clear the losses and acts on the result code. Both steps
 * read the price through entryCost(), where -1 means that there is nothing to sell.
 */
#include "menus/challenge/StateMenuPopupBuyChallengeTries.h"

#include <string>

#include "battle/common/BattleStats.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/data/tables/LogicSurvivalModeData.h"
#include "foundation/localisation/Localization.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "menus/hub/StateMain.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"

namespace kv {

namespace {

constexpr const char* kLayout = "/ui/menu/challenge/popupBuyTries.txt";
constexpr float kGap = 6.0f;

LogicGameHome* gameHome()
{
    ClientLogic* logic = screenServices().clientLogic();
    return logic != nullptr ? logic->getHome() : nullptr;
}

}  // namespace

StateMenuPopupBuyChallengeTries::StateMenuPopupBuyChallengeTries()
    : MenuState(Id, "PVP Challenge Buy Tries popup", nullptr)
{
    m_panelName = nullptr;
    m_closeForm = CloseForm::B;
    m_closeOnOutsideTap = true;
    m_dimming = Dimming::Transition;
}

int32_t StateMenuPopupBuyChallengeTries::entryCost()
{
    // The first missing link, from home to run to mode, gives -1, so a cost of 0 remains a valid
    // price.
    LogicGameHome* home = gameHome();
    const LogicSurvivalProgress* run = home != nullptr ? home->getSurvivalProgress() : nullptr;
    const LogicSurvivalModeData* mode = run != nullptr ? run->getModeData() : nullptr;
    return mode != nullptr ? mode->m_joinCost : -1;
}

void StateMenuPopupBuyChallengeTries::enter(bool resumed)
{
    if (!resumed) {
        resetScreenRoot(*root());
        root()->removeAllChildren(true, true);
        std::string error;
        f::UILayoutLoader::loadFile(kLayout, root(), true, &error);
        f::UINode* base = bind("BASE");
        setPanel(base);
        f::UINode* button = bind("BUTTON_OK", base);
        bindUIFunctor(button, this, &StateMenuPopupBuyChallengeTries::onConfirm);
        mainnodes::show(base != nullptr ? base->findChild("INFO_BUTTON", false) : nullptr, false);
        // Without a mode record (no home, no run, a mode outside 0..2) the
        // button keeps the layout's text: there is no price to show.
        const int32_t cost = entryCost();
        if (cost >= 0 && button != nullptr) {
            f::UINode* text = button->findChild("TEXT", true);
            f::UINode* icon = button->findChild("ICON", true);
            mainnodes::setText(text, Localization::getText(formatGroupedNumber(cost)));
            auto* label = dynamic_cast<f::UINodeItemText*>(text);
            if (label != nullptr) {
                // The width is measured just below, so it must come from the new text and not from
                // a cached one.
                label->invalidateCache();
            }
            // The price and the gem as one centred group.
            const float textW = label != nullptr ? label->getTextWidth() : 0.0f;
            const float iconW = icon != nullptr ? icon->w : 0.0f;
            if (text != nullptr) {
                // With a text 40 wide and an icon 20 wide the group is 66: the text centred at -13
                // covers -33 to 7, the icon centred at 23 covers 13 to 33.
                text->x = -(kGap + iconW) * 0.5f;
            }
            if (icon != nullptr) {
                icon->x = (textW + kGap) * 0.5f;
            }
        }
        screenServices().playSound(167, 1.0f);
    }
    MenuState::enter(resumed);
}

void StateMenuPopupBuyChallengeTries::exit(bool removed)
{
    MenuState::exit(removed);
    if (removed) {
        setPanel(nullptr);
        root()->removeAllChildren(true, true);
    }
}

void StateMenuPopupBuyChallengeTries::update(float dt)
{
    if (f::UIAnimList* list = anims()) {
        list->update(dt);
    }
}

void StateMenuPopupBuyChallengeTries::onConfirm(f::UINode*, int32_t event, void*)
{
    // The closing() test keeps a second tap during the closing animation from buying again.
    if (event != f::UIFunctorBase::Up || closing()) {
        return;
    }
    ScreenServices& services = screenServices();
    ClientLogic* logic = services.clientLogic();
    // Read before the reset, so the shortfall and the event use the price as it stood before the
    // purchase.
    const int32_t cost = entryCost();
    // No price, nothing to buy: the popup only closes.
    if (logic != nullptr && cost >= 0) {
        const int32_t result = logic->resetChallengeLoses();
        if (result == NotEnoughGems) {
            LogicGameHome* home = logic->getHome();
            const LogicClientAvatar* avatar = home != nullptr ? home->getAvatar() : nullptr;
            const int32_t gems = avatar != nullptr ? avatar->getDiamonds() : 0;
            // Asks only for the shortfall: a cost of 100 with 30 gems held requests 70. Without an
            // avatar the whole cost is requested.
            services.openMissingGems(MissingGemsRequest{cost - gems, MissingGemsReason, -1, -1});
        } else if (result == 0) {
            services.reportEvent("PVP Challenge Try Bought", "GemCost=" + std::to_string(cost));
        }
    }
    // Reached on every result, so a result code without a branch above simply closes the popup.
    close();
}

}  // namespace kv
