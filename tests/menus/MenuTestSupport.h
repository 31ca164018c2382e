// The menus under test: the packs and English texts, a 1334 x 750 screen at
// UI scale 1, a state machine of 67 ids whose other states only note their
// enters and exits, the shared animation list and recording screen services.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UINode.h"
#include "engine/ui/state/StateMachine.h"
#include "engine/ui/state/StateMachineUIHost.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "online/web/WebProfile.h"
#include "menus/hub/StateMain.h"
#include "screens/ScreenServices.h"
#include "screens/StandInScreen.h"
#include "support/ui/MenuPacks.h"

namespace menutest {

// Notes "enter ID" and "exit ID" into a shared log; closes on pop only.
class NoteState : public f::StateI {
public:
    NoteState(int32_t id, std::vector<std::string>* log) : m_id(id), m_log(log) {}
    void enter(bool resumed) override
    {
        m_log->push_back((resumed ? "resume " : "enter ") + std::to_string(m_id));
    }
    void exit(bool removed) override
    {
        if (removed) {
            m_log->push_back("exit " + std::to_string(m_id));
        }
    }

private:
    int32_t m_id;
    std::vector<std::string>* m_log;
};

// What every menus test leaves behind undone: the states, the shared
// animation list, the deferred nodes, the host and services, the refresh
// word and the touch routing.
inline void tearDownMenus(f::UIAnimList& anims)
{
    f::StateMachine::unloadAll();
    anims.clear();
    f::UINode::processDeferred();
    f::StateMachine::deleteAllStates();
    f::setUIHost(nullptr);
    kv::setScreenServices(nullptr);
    kv::webProfile().flags = 0;
    f::UINode::modalLayer = f::UINode::capturedNode = f::UINode::lastTouchedNode = nullptr;
}

class MenuFixture : public ::testing::Test {
protected:
    static constexpr int32_t kStates = 67;
    static constexpr float kFrame = 1.0f / 60.0f;

    static void SetUpTestSuite() { uitest::openMenuPacks(); }
    static void TearDownTestSuite() { uitest::closeMenuPacks(); }
    void SetUp() override
    {
        f::setScreenSize(1334, 750, 1.0f);
        kv::webProfile().flags = 0;
        services.anims = &anims;
        kv::setScreenServices(&services);
        f::setUIHost(&host);
        f::StateMachine::init(kStates);
    }
    void TearDown() override { tearDownMenus(anims); }
    // Every id but the given ones gets a note state.
    void registerOthers(std::initializer_list<int32_t> taken)
    {
        for (int32_t id = 0; id < kStates; ++id) {
            if (std::find(taken.begin(), taken.end(), id) == taken.end()) {
                f::StateMachine::registerState(id, new NoteState(id, &log));
            }
        }
    }
    void frames(int count, float dt = kFrame)
    {
        for (int i = 0; i < count; ++i) {
            f::StateMachine::update(dt);
        }
    }
    // Frames until the condition holds (at most limit).
    template <class Condition>
    bool framesUntil(Condition condition, int limit = 600)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition()) {
                return true;
            }
            f::StateMachine::update(kFrame);
        }
        return condition();
    }

    kv::RecordingScreenServices services;
    f::UIAnimList anims;
    f::StateMachineUIHost host;
    std::vector<std::string> log;
};

inline kv::ScreenStateI* standInScreen(int32_t tab) { return new kv::StandInScreen(tab); }

// The hub registered and shown, the other states noting; its pages are the
// stand-ins that record the hub's calls (the main screen's own tests load
// the real one).
class HubFixture : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        kv::StateMain::setScreenFactory(&standInScreen);
        hub = new kv::StateMain();
        f::StateMachine::registerState(kv::StateMain::Id, hub);
        registerOthers({kv::StateMain::Id});
        f::StateMachine::pushInitial(kv::StateMain::Id);
        services.calls.clear();
    }
    void TearDown() override
    {
        MenuFixture::TearDown();
        kv::StateMain::setScreenFactory(nullptr);
    }
    kv::StateMain* hub = nullptr;
};

}  // namespace menutest
