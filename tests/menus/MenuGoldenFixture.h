// A menu drawn as the player sees it: the golden frame with the model
// graphics, the UI camera's lens as the application sets it, recording
// screen services with the shared animation list, and a recording UI host.
#pragma once

#include <gtest/gtest.h>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "screens/ScreenServices.h"
#include "support/app/UiGoldenFixture.h"
#include "support/gfx/GoldenImage.h"
#include "support/ui/RecordingUIHost.h"
#include "visual/resources/ModelGraphics.h"

namespace menutest {

class MenuGoldenTest : public apptest::UiGoldenTest {
protected:
    void SetUp() override
    {
        apptest::UiGoldenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        kv::initModelGraphics();
        f::g_screenMetrics.fovDegrees = 45.0f;
        f::g_screenMetrics.nearDistance = 1.0f;
        f::g_screenMetrics.farDistance = 80.0f;
        services.anims = &anims;
        kv::setScreenServices(&services);
        f::setUIHost(&host);
    }
    void TearDown() override
    {
        anims.clear();
        f::UINode::processDeferred();
        f::setUIHost(nullptr);
        kv::setScreenServices(nullptr);
        kv::shutdownModelGraphics();
        apptest::UiGoldenTest::TearDown();
    }

    kv::RecordingScreenServices services;
    f::UIAnimList anims;
    uitest::RecordingUIHost host;
};

}  // namespace menutest
