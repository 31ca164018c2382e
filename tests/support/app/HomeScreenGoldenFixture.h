// A hub screen on the app screens' golden set-up over a client logic at
// home (the played-in sample home): recording screen services, a UI host
// whose clocks the test sets, and a root over the whole UI screen that the
// screen's layout loads into. A test unloads its screen before this
// fixture's tear-down removes the tree.
#pragma once

#include <memory>

#include "engine/ui/UINode.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "support/ScriptedHome.h"
#include "support/app/UiGoldenFixture.h"
#include "support/ui/RecordingUIHost.h"

namespace apptest {

class HomeScreenGoldenTest : public UiGoldenTest {
protected:
    void SetUp() override
    {
        UiGoldenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        kv::webProfile().flags = 0;
        auto* avatar = LogicClientAvatar::createNewAvatar();
        auto* home = new LogicGameHome();
        home->setAvatar(avatar);
        ASSERT_TRUE(hometest::scriptHome(*home, *avatar));
        m_avatar.reset(avatar);
        logic.enterHome(home);
        services.logic = &logic;
        services.step = 50;
        kv::setScreenServices(&services);
        f::setUIHost(&host);
        root.nameHash = f::UINode::ROOT_HASH;
        root.x = f::g_screenMetrics.uiWidth * 0.5f;
        root.y = f::g_screenMetrics.uiHeight * 0.5f;
        root.w = f::g_screenMetrics.uiWidth;
        root.h = f::g_screenMetrics.uiHeight;
        root.anchorX = root.anchorY = 0.0f;
    }
    void TearDown() override
    {
        root.removeAllChildren(true, true);
        f::UINode::processDeferred();
        f::setUIHost(nullptr);
        kv::setScreenServices(nullptr);
        logic.releaseHomeAndBattle(true);
        m_avatar.reset();  // after the home that pointed at it
        kv::webProfile().flags = 0;
        UiGoldenTest::TearDown();
    }
    f::ImageBuffer drawn() { return drawnTree(&root); }

    kv::ClientLogic logic;
    std::unique_ptr<LogicClientAvatar> m_avatar;
    kv::RecordingScreenServices services;
    uitest::RecordingUIHost host;
    f::UINode root;
};

}  // namespace apptest
