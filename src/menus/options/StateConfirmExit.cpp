/*
 * Asks the player to confirm quitting, with one handler for each of the two buttons. Both act on
 * the release of the button, so the press alone neither quits nor closes.
 */
#include "menus/options/StateConfirmExit.h"

#include "engine/ui/UIWidgets.h"
#include "screens/ScreenServices.h"

namespace kv {

StateConfirmExit::StateConfirmExit() : MenuState(Id, "Confirm Exit", "/ui/misc/confirmExit.txt")
{
    m_dimming = Dimming::None;
    m_closeSound = false;
    m_closeOnOutsideTap = true;
}

void StateConfirmExit::bindNodes()
{
    // Handlers are bound to nodes looked up under the panel, so the layout must name them YES and
    // NO.
    bindUIFunctor(bind("YES", panel()), this, &StateConfirmExit::onYes);
    bindUIFunctor(bind("NO", panel()), this, &StateConfirmExit::onNo);
}

void StateConfirmExit::onYes(f::UINode*, int32_t event, void*)
{
    // Confirming ends the game the way closing the window does.
    if (event == f::UIFunctorBase::Up) {
        screenServices().requestQuit();
    }
}

void StateConfirmExit::onNo(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        close();
    }
}

}  // namespace kv
