// The toasts as a player sees them, on the app screens' golden set-up (320 x
// 180 pixels showing 1364 x 767 UI units, English texts); every clock is the
// queue's own, advanced by fixed steps.
#include <gtest/gtest.h>

#include <string>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Camera.h"
#include "screens/ToastQueue.h"
#include "support/app/UiGoldenFixture.h"
#include "support/gfx/GoldenImage.h"

namespace {

using kv::ToastQueue;

class ToastPictures : public apptest::UiGoldenTest {
protected:
    void SetUp() override
    {
        apptest::UiGoldenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(f::mainFont().loadOutline("/font/default_o_efigs.png", "/gen/font/default_o_efigs.fm", 1));
        // World points land on the screen as normalised device points.
        f::g_camera.projection = f::g_camera.view = f::Matrix4::identity();
        ToastQueue::create();
    }
    void TearDown() override
    {
        ToastQueue::destroy();
        apptest::UiGoldenTest::TearDown();
    }
    static void run(float seconds)
    {
        for (int i = 0; i < int(seconds * 20 + 0.5f); ++i) {
            ToastQueue::update(0.05f);
        }
    }
    f::ImageBuffer drawn()
    {
        clearFrame();
        ToastQueue::draw();
        return readScreen();
    }
    static constexpr kvtest::GoldenTolerance kTolerance{3, 0.003};
};

TEST_F(ToastPictures, TextStylesIconsAndAMergedNumber)
{
    // Styles 0-3, 5 and 6 side by side, an icon beside a style-1 text and a
    // text too wide for 800 units, all 0.35 s in (style 3 still flashes).
    const f::Color yellow{1.0f, 0.85f, 0.2f, 1};
    // Pushed first: a push with two toasts queued removes the oldest.
    ToastQueue::push(0, 0, std::string(60, 'W') + " cut to 800", {}, -1, {}, 0, 300);
    ToastQueue::push(1, 0, "With an icon", {}, 7, {}, 0, 420);
    ToastQueue::showAt(0, "Style 0", 230, 130, {});
    ToastQueue::showAt(1, "Style 1", 682, 130, yellow);
    ToastQueue::showAt(2, "Style 2", 1134, 130, {0.6f, 0.8f, 1, 1});
    ToastQueue::showAt(3, "Style 3", 230, 320, {1.0f, 0.4f, 0.15f, 1});
    ToastQueue::showAt(5, "Style 5", 682, 320, yellow);
    ToastQueue::showAt(6, "Style 6", 1134, 320, {0.4f, 1, 0.4f, 1});
    // A number, merged with a second hit: the sum and the summed bonus.
    const int32_t id = ToastQueue::showNumber(0, 40, 2, 100, {0.6f, -0.9f, 0}, {0.38f, 0.74f, 1, 1}, -1);
    run(0.15f);
    ToastQueue::showNumber(0, 25, 3, 100, {0.6f, -0.9f, 0}, {0.38f, 0.74f, 1, 1}, id);
    run(0.2f);
    EXPECT_EQ(ToastQueue::toasts().size(), 9u);
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "screens/golden/toast_styles.png", kTolerance));
}

TEST_F(ToastPictures, BannersSlideInOnEachBackground)
{
    struct Case {
        int32_t subStyle;
        int32_t icon;
        const char* golden;
    };
    for (const Case& c : {Case{1, -1, "screens/golden/toast_banner_box.png"},
                          Case{2, 7, "screens/golden/toast_banner_popup.png"},
                          Case{0, -1, "screens/golden/toast_banner_plain.png"}}) {
        SCOPED_TRACE(c.golden);
        ToastQueue::destroy();
        ToastQueue::create();
        ToastQueue::push(7, c.subStyle, "A banner slides down", {}, c.icon, {1, 0.9f, 0.3f, 1}, 0, 0, 3, 0.3f);
        run(0.5f);  // fully down
        EXPECT_TRUE(kvtest::matchesGolden(drawn(), c.golden, kTolerance));
    }
}

TEST_F(ToastPictures, TheLagIconPulses)
{
    ToastQueue::showLagIcon(false, true, false);
    run(0.25f);
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "screens/golden/toast_lag.png", kTolerance));
}

}  // namespace
