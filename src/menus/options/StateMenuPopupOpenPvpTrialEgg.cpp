/*
 * Two small menu states, configured mostly through the settings of their MenuState base. The first
 * closes when its open button is released. The second also loads a card layout into a root of its
 * own, apart from the tree its base handles, and hands out one node of it through cardTemplate().
 */
#include "menus/options/StateMenuPopupOpenPvpTrialEgg.h"

#include <string>

#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"

namespace kv {

StateMenuPopupOpenPvpTrialEgg::StateMenuPopupOpenPvpTrialEgg()
    : MenuState(Id, "Popup Open PvP Trial Egg or Continue", "/ui/menu/challenge/popupOpenPvPEgg.txt")
{
    m_dimming = Dimming::Transition;
    m_closeForm = CloseForm::B;
    m_touchesStopWhenClosing = true;
    m_closeSound = false;
}

void StateMenuPopupOpenPvpTrialEgg::bindNodes()
{
    bindUIFunctor(bind("BUTTON_OPEN", panel()), this, &StateMenuPopupOpenPvpTrialEgg::onOpenButton);
    bindUIFunctor(bind("BUTTON_CONTINUE", panel()), this, &StateMenuPopupOpenPvpTrialEgg::onContinue);
}

void StateMenuPopupOpenPvpTrialEgg::onOpenButton(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        close();
    }
}

StateMenuArenaUpgrade::StateMenuArenaUpgrade()
    : MenuState(Id, "Arena Upgrade", "/ui/menu/arena/arenaRewards.txt")
{
    m_panelName = "ARENAINFO";
    m_dimming = Dimming::None;
    m_closeSound = false;
    m_closeOnOutsideTap = true;
}

StateMenuArenaUpgrade::~StateMenuArenaUpgrade() { m_templateRoot.removeAllChildren(true, true); }

void StateMenuArenaUpgrade::load()
{
    MenuState::load();
    std::string error;
    f::UILayoutLoader::loadFile("/ui/menu/card/cardInactive.txt", &m_templateRoot, true, &error);
    // The pointer leads into the tree under m_templateRoot and lives no longer than it. It is null
    // before load and after unload, and also when the layout has no such node.
    m_cardTemplate = m_templateRoot.findChild("CARDINACTIVE", true);
}

void StateMenuArenaUpgrade::unload()
{
    MenuState::unload();
    m_templateRoot.removeAllChildren(true, true);
    // Its node went with the children removed above.
    m_cardTemplate = nullptr;
}

void StateMenuArenaUpgrade::bindNodes()
{
    m_rewards = bind("REWARDS", panel());
    m_cards = bind("CARDS", panel());
    m_info = bind("INFO", panel());
}

}  // namespace kv
