// The game at its hub against the local server on a fixture account, with
// the main page's nodes and the home's chests at hand.
#pragma once

#include <string>

#include "engine/ui/state/StateMachine.h"
#include "logic/home/chests/LogicClientHome.h"
#include "menus/hub/StateMain.h"
#include "support/app/AccountFixtures.h"
#include "support/app/GamePeerFixture.h"

namespace gamepeer {

class HubPeerFixture : public GamePeerFixture {
protected:
    static const LogicClientHome* chests()
    {
        const kv::ClientLogic* logic = kv::flowServices().clientLogic();
        return logic != nullptr && logic->getHome() != nullptr ? logic->getHome()->getClientHome() : nullptr;
    }
    // A node of the main page, or of its crown panel, which stands beside
    // the page on the hub's strip (found as the game finds it).
    static f::UINode* mainNode(const char* name)
    {
        kv::StateMain* hub = kv::StateMain::instance();
        f::UINode* page = hub != nullptr ? hub->getTabEntry(kv::StateMain::MainTab).page : nullptr;
        f::UINode* found = page != nullptr ? page->findChild(name, false) : nullptr;
        f::UINode* crown = hub != nullptr ? hub->mainTopNode() : nullptr;
        if (found == nullptr && crown != nullptr) {
            found = std::string(name) == crown->getName() ? crown : crown->findChild(name, false);
        }
        return found;
    }
    // A press and release on the node's listener.
    static void click(f::UINode* target)
    {
        ASSERT_NE(target, nullptr);
        ASSERT_NE(target->getListener(), nullptr);
        target->getListener()->invoke(target, f::UIFunctorBase::Down, nullptr);
        target->getListener()->invoke(target, f::UIFunctorBase::Up, nullptr);
    }
    static void tap(const char* name)
    {
        SCOPED_TRACE(name);
        click(mainNode(name));
    }
};

}  // namespace gamepeer
