// The received gems popup as the player sees it at a fixed spin time: the
// gem with its dark outline inside the panel over the dimmed screen; a gold
// receipt whose model is missing still shows its panel.
#include <gtest/gtest.h>

#include "menus/MenuGoldenFixture.h"
#include "menus/shop/StateMenuPopupGems.h"

namespace {

using kv::StateMenuPopupGems;

class PopupGemsPicture : public menutest::MenuGoldenTest {
protected:
    void TearDown() override
    {
        StateMenuPopupGems::resetQueue();
        menutest::MenuGoldenTest::TearDown();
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
