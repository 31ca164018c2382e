// The toasts as a player sees them, on the headless GL ES context (320 x 180
// pixels, 640 x 360 UI units) with the sample font and UI atlases; every
// clock is the queue's own, advanced by fixed steps.
#include <gtest/gtest.h>

#include <string>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "screens/ToastQueue.h"
#include "support/gfx/GfxTestFixture.h"
#include "support/gfx/GoldenImage.h"

namespace {

using kv::ToastQueue;

class ToastPictures : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0);
        startGraphics(0, true);
        f::Draw2D::init();
        f::setScreenSize(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, 2.0f);
        f::g_gfxState->disableScissor();
        const float dark[4] = {0.12f, 0.14f, 0.18f, 1};
        f::g_gfxState->setClearColor(dark);
        // World points land on the screen as normalised device points.
        f::g_camera.projection = f::g_camera.view = f::Matrix4::identity();
        f::installMainFontLoader();
        f::mainFont().iconRenderer = nullptr;
        ASSERT_TRUE(f::mainFont().load("/font/default_efigs.png", "/gen/font/default_efigs.fm", 1, 2, 6));
        ASSERT_TRUE(f::mainFont().loadOutline("/font/default_o_efigs.png", "/gen/font/default_o_efigs.fm", 1));
        f::Ui::initDefs();
        f::Ui::useTextureCacheForDefs();
        ASSERT_TRUE(f::Ui::loadDefs("/ui/uiDefs.txt", &f::mainFont()));
        ToastQueue::create();
    }
    void TearDown() override
    {
        ToastQueue::destroy();
        f::Ui::freeDefs();
        f::mainFont().unload();
        f::Draw2D::shutdown();
        f::GfxCache::clearAll();
        f::ResourcePack::close(1);
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
        kvtest::GfxTest::TearDown();
    }
    static void run(float seconds)
    {
        for (int i = 0; i < int(seconds * 20 + 0.5f); ++i) {
            ToastQueue::update(0.05f);
        }
    }
    f::ImageBuffer drawn()
    {
        f::g_gfxState->clear();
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
    ToastQueue::push(0, 0, std::string(60, 'W') + " cut to 800", {}, -1, {}, 0, 150);
    ToastQueue::push(1, 0, "With an icon", {}, 7, {}, 0, 220);
    ToastQueue::showAt(0, "Style 0", 107, 60, {});
    ToastQueue::showAt(1, "Style 1", 320, 60, yellow);
    ToastQueue::showAt(2, "Style 2", 533, 60, {0.6f, 0.8f, 1, 1});
    ToastQueue::showAt(3, "Style 3", 107, 150, {1.0f, 0.4f, 0.15f, 1});
    ToastQueue::showAt(5, "Style 5", 320, 150, yellow);
    ToastQueue::showAt(6, "Style 6", 533, 150, {0.4f, 1, 0.4f, 1});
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
        run(0.15f);  // half way down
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
