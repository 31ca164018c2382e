// A menu state on a client logic at home (the played-in sample home): the
// menu packs, a 1334 x 750 screen, a state machine of 67 ids with the state
// under test registered over a plain one, the shared animation list and
// recording screen services holding the logic.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "support/logic/ClientLogicFixture.h"

#include "menus/MenuTestSupport.h"

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateI.h"
#include "engine/ui/state/StateMachine.h"
#include "engine/ui/state/StateMachineUIHost.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "support/ui/MenuPacks.h"

namespace menutest {

// State needs a default constructor, a static Id other than 0, which the plain state takes, and a
// root() to search for nodes. A test calls open() first, then runs frames and presses nodes by
// name.
template <class State>
class MenuLogicTest : public clienttest::ClientLogicTest {
protected:
    static void SetUpTestSuite() { uitest::openMenuPacks(); }
    static void TearDownTestSuite() { uitest::closeMenuPacks(); }
    void SetUp() override
    {
        // The base goes first, and TearDown ends with it, so the logic is there for as long as the
        // menus use it.
        clienttest::ClientLogicTest::SetUp();
        f::setScreenSize(1334, 750, 1.0f);
        // The profile is global, so flags set by an earlier test would otherwise carry over.
        kv::webProfile().flags = 0;
        services.anims = &anims;
        services.logic = &logic;
        kv::setScreenServices(&services);
        f::setUIHost(&host);
        f::StateMachine::init(67);
        state = new State();
        f::StateMachine::registerState(State::Id, state);
        f::StateMachine::registerState(0, new f::StateI());
        f::StateMachine::pushInitial(0);
    }
    void TearDown() override
    {
        tearDownMenus(anims);
        clienttest::ClientLogicTest::TearDown();
    }
    void open()
    {
        f::StateMachine::push(State::Id, 1);
        // Drops the calls recorded while opening, so a test sees only what its own steps cause.
        services.calls.clear();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            f::StateMachine::update(1.0f / 60.0f);
        }
    }
    // The condition is tested before each frame, so one that already holds runs none. It is
    // evaluated once more for the result and must have no side effects. The default limit is 5
    // seconds of menu time.
    template <class Condition>
    bool framesUntil(Condition condition, int limit = 300)
    {
        for (int i = 0; i < limit && !condition(); ++i) {
            frames(1);
        }
        return condition();
    }
    f::UINode* node(const char* name) const { return state->root()->findChild(name, true); }
    // Looks at the node's own flag only: a node under a hidden parent still counts as shown.
    bool shown(const char* name) const
    {
        const f::UINode* found = node(name);
        return found != nullptr && (found->flags & f::UINode::Hidden) == 0;
    }
    // Calls the listener directly, without a touch position, so hidden nodes respond too. A failed
    // assertion leaves only this helper, and the test itself runs on.
    void press(const char* name)
    {
        f::UINode* found = node(name);
        ASSERT_NE(found, nullptr) << name;
        ASSERT_NE(found->getListener(), nullptr) << name;
        found->getListener()->invoke(found, f::UIFunctorBase::Up, nullptr);
    }
    std::vector<int32_t> sentTypes() const
    {
        std::vector<int32_t> types;
        for (const auto& record : session.sent) {
            types.push_back(record->getType());
        }
        return types;
    }

    kv::RecordingScreenServices services;
    f::UIAnimList anims;
    f::StateMachineUIHost host;
    State* state = nullptr;
};

}  // namespace menutest
