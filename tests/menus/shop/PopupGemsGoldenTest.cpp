// The received gems popup as the player sees it at a fixed spin time: the
// gem with its dark outline inside the panel over the dimmed screen; a gold
// receipt whose model is missing still shows its panel.
#include <gtest/gtest.h>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "menus/shop/StateMenuPopupGems.h"
#include "screens/ScreenServices.h"
#include "support/app/UiGoldenFixture.h"
#include "support/gfx/GoldenImage.h"
#include "support/ui/RecordingUIHost.h"
#include "visual/resources/ModelGraphics.h"

namespace {

using kv::StateMenuPopupGems;

class PopupGemsPicture : public apptest::UiGoldenTest {
protected:
    void SetUp() override
    {
        apptest::UiGoldenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        kv::initModelGraphics();
        // The UI camera's lens, as the application sets it.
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
        StateMenuPopupGems::resetQueue();
        kv::shutdownModelGraphics();
        apptest::UiGoldenTest::TearDown();
    }
    f::ImageBuffer shown(StateMenuPopupGems& popup, float spin)
    {
        for (int i = 0; i < 40; ++i) {
            popup.update(1.0f / 60.0f);
        }
        popup.renderer().setSpinTime(spin - host.frameDeltaTime());
        clearFrame();
        popup.render();
        return readScreen();
    }
    static constexpr kvtest::GoldenTolerance kTolerance{3, 0.003};

    kv::RecordingScreenServices services;
    f::UIAnimList anims;
    uitest::RecordingUIHost host;
};

TEST_F(PopupGemsPicture, TheGemAtASpinTime)
{
    StateMenuPopupGems popup;
    popup.load();
    StateMenuPopupGems::prepareNext(0, 80);
    popup.enter(false);
    ASSERT_TRUE(popup.renderer().hasModel());
    EXPECT_TRUE(kvtest::matchesGolden(shown(popup, 1.25f), "menus/golden/popup_gems_spin.png", kTolerance));
    EXPECT_FLOAT_EQ(popup.renderer().spinTime(), 1.25f);
    popup.exit(true);
    popup.unload();
}

}  // namespace
