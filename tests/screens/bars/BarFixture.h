// The bars on the golden set-up (packs, sample data, English texts, UI
// definitions; 1364 x 767 UI units), their real layouts under one root,
// recording screen services and the process's fly-in starting from zero.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/UIAnimList.h"
#include "engine/ui/UILayoutLoader.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "online/web/WebProfile.h"
#include "platform/support/PlatformSupport.h"
#include "screens/ScreenServices.h"
#include "screens/bars/NavBarMain.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/bars/ResourceFlyIn.h"
#include "support/app/UiGoldenFixture.h"
#include "visual/world/Rewards.h"

namespace bartest {

// Puts the real bar layouts under roots owned by the fixture and feeds the bars from recorded
// services, so tests can change values and read labels and visibility. SetUp resets the
// process-wide state the bars share, such as the fly-in, requests, badges and profile flags, so
// that nothing carries over from an earlier test. The bars themselves are not loaded there: a test
// first fills in the services, then loads them.
class BarTest : public apptest::UiGoldenTest {
protected:
    void SetUp() override
    {
        apptest::UiGoldenTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked
        // before going on.
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(LogicStaticTables::load()) << LogicStaticTables::getLoadError();
        kv::webProfile().flags = 0;
        kv::resourceFlyIn().reset();
        kv::barRequests() = kv::BarRequests{};
        kv::navBadges() = kv::NavBadges{};
        f::PlatformSupport::supportUnreadCount = 0;
        f::PlatformSupport::supportUnreadChanged = false;
        kv::setRewardFlightSink(&kv::particleRewardFlight());
        services.anims = &anims;
        services.bars.present = true;
        services.bars.expLevel = 3;
        kv::setScreenServices(&services);
        for (f::UINode* root : {&top, &nav, &page}) {
            root->nameHash = f::UINode::ROOT_HASH;
            // Each root is centred on the screen and covers it.
            root->x = f::g_screenMetrics.uiWidth * 0.5f;
            root->y = f::g_screenMetrics.uiHeight * 0.5f;
            root->w = f::g_screenMetrics.uiWidth;
            root->h = f::g_screenMetrics.uiHeight;
            root->anchorX = root->anchorY = 0.0f;
        }
        std::string error;
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/profiles/top_profile.txt", &top, true, &error)) << error;
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/profiles/side_profile.txt", &top, true, &error)) << error;
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/navigation.txt", &nav, true, &error)) << error;
    }
    void TearDown() override
    {
        // The bars let go of their nodes first, then the list drops its animations, and only then
        // are the nodes deleted.
        bar.unload();
        navBar.unload();
        anims.clear();
        // The roots are members of the fixture, so only their children are deleted.
        top.removeAllChildren(true, true);
        nav.removeAllChildren(true, true);
        f::UINode::processDeferred();
        kv::setScreenServices(nullptr);
        kv::setRewardFlightSink(nullptr);
        kv::resourceFlyIn().reset();
        kv::webProfile().flags = 0;
        LogicStaticTables::unload();
        apptest::UiGoldenTest::TearDown();
    }
    void loadBar() { bar.load(top.findChild("RESOURCEBAR", true), top.findChild("SIDEBAR", true), &page, nullptr); }
    f::UINode* find(const char* name) const
    {
        // The top bars are searched first, so a name found in both trees means theirs.
        f::UINode* n = top.findChild(name, false);
        return n != nullptr ? n : nav.findChild(name, false);
    }
    std::string text(const char* name) const
    {
        auto* label = dynamic_cast<f::UINodeItemText*>(find(name));
        // The marker keeps a missing label apart from an empty one.
        return label != nullptr ? label->text : "<none>";
    }
    bool hidden(const char* name) const
    {
        const f::UINode* n = find(name);
        // A missing node counts as hidden, so a true result does not prove that the node exists.
        return n == nullptr || (n->flags & f::UINode::Hidden) != 0;
    }

    kv::RecordingScreenServices services;
    f::UIAnimList anims;
    f::UINode top;
    f::UINode nav;
    f::UINode page;
    kv::ResourceBarMain bar;
    kv::NavBarMain navBar;
};

}  // namespace bartest
