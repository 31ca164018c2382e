/*
 * Checks the view, text-size and icon arithmetic with fixed numbers, so no resource pack is loaded
 * here. The tests of computeClientViews, readableTextPixels and the icon functions compare
 * returned values only. The updateScreenMetrics tests go through globals that outlive a test, so
 * each sets the state it relies on first.
 */
#include <gtest/gtest.h>

#include "app/data/ClientScreen.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIReadableText.h"
#include "platform/device/DeviceProfile.h"

namespace {

TEST(ClientScreenViews, ScaleAndFieldOfViewByDrawable)
{
    struct Case {
        float w, h;
        float scale, worldFov;
    };
    // The first row's scale is 767 / 750, and its angle follows the formula spelled out in the
    // last row: 750 / 1334 * -82.715 + 46.6 is about 0.096, taken from 48.
    const Case cases[] = {
        {1334, 750, 1.0226667f, 47.904f},
        {2048, 1536, 769.0f / 1536.0f * 1.3f, 45.0075f},
        {1280, 768, 1.075f, 48.0f},  // h = 768: s = 1, then the aspect factor
        {1920, 1080, 769.0f / 1080.0f, 48.0f - (1080.0f / 1920.0f * -82.715f + 46.6f)},
    };
    for (const Case& c : cases) {
        kv::ClientViews v;
        ASSERT_TRUE(kv::computeClientViews(c.w, c.h, static_cast<int32_t>(c.h), v));
        EXPECT_NEAR(v.ui.scale, c.scale, 1e-5f) << c.w << "x" << c.h;
        // Both views share one scale; only their fields of view differ.
        EXPECT_EQ(v.world.scale, v.ui.scale);
        EXPECT_NEAR(v.world.fovDegrees, c.worldFov, 2e-3f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.ui.fovDegrees, 45.0f);
        EXPECT_FLOAT_EQ(v.world.nearDistance, 16.0f);
        // This is -tan(45 / 2 degrees), so it must change together with the angle above.
        EXPECT_FLOAT_EQ(v.ui.minusTanHalfFov, -0.41421357f);
        EXPECT_NEAR(v.ui.scaledHeight, c.h * c.scale, 1e-2f);
    }
}

// The floor under the interface's text: 12 pixels from 720 lines up (times
// the display's content scale), falling with smaller windows to nothing at
// the 180 lines of the test pictures, which keep the layouts' own sizes.
TEST(ClientScreenViews, TheReadableTextFloorFollowsTheWindowAndTheDisplay)
{
    struct Case {
        int32_t height;
        float contentScale, pixels;
    };
    // Between 180 and 720 lines the floor is linear: 360 lines give 12 * (360 - 180) / 540 = 4.
    // The 120 row shows that it stops at zero instead of going negative.
    const Case cases[] = {{180, 1.0f, 0.0f},  {120, 1.0f, 0.0f},  {360, 1.0f, 4.0f},   {540, 1.0f, 8.0f},
                          {720, 1.0f, 12.0f}, {768, 1.0f, 12.0f}, {1080, 1.0f, 12.0f}, {1440, 2.0f, 24.0f},
                          {720, 1.5f, 18.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(kv::readableTextPixels(c.height, c.contentScale), c.pixels) << c.height << " " << c.contentScale;
    f::DeviceProfile::contentScale = 2.0f;
    ASSERT_TRUE(kv::updateScreenMetrics(1280, 720));
    EXPECT_FLOAT_EQ(f::Ui::readableTextPixels(), 24.0f);
    // The content scale is global, so it goes back to 1 before the tests that follow.
    f::DeviceProfile::contentScale = 1.0f;
    ASSERT_TRUE(kv::updateScreenMetrics(320, 180));
    EXPECT_FLOAT_EQ(f::Ui::readableTextPixels(), 0.0f);
}

TEST(ClientScreenViews, AnEmptyDrawableKeepsThePreviousMetrics)
{
    // A valid size comes first, so that the values checked after the refused calls are known.
    ASSERT_TRUE(kv::updateScreenMetrics(1334, 750));
    EXPECT_NEAR(f::g_screenMetrics.uiScale, 1.0226667f, 1e-5f);
    EXPECT_NEAR(f::g_screenMetrics.uiHeight, 767.0f, 1e-3f);
    EXPECT_FALSE(kv::updateScreenMetrics(0, 0));
    // A zero height is enough for refusal, even with a usable width.
    EXPECT_FALSE(kv::updateScreenMetrics(100, 0));
    EXPECT_EQ(f::g_screenMetrics.pixelWidth, 1334);
    EXPECT_NEAR(f::g_screenMetrics.uiScale, 1.0226667f, 1e-5f);
    EXPECT_EQ(kv::clientViews().ui.pixelHeight, 750);
}

TEST(ClientTextIcons, TableBoundsAndWidths)
{
    EXPECT_EQ(kv::textIconFrame(1), 218);
    EXPECT_EQ(kv::textIconFrame(12), 135);
    // 10 lies between two icons that have frames, so the table has gaps as well as ends; both give
    // -1.
    for (int32_t icon : {0, 10, 13, 15, 16, 255, -1}) {
        EXPECT_EQ(kv::textIconFrame(icon), -1) << icon;
    }
    // The width keeps the frame's proportions at the given height: 64 / 32 * 20 = 40. A frame of
    // zero height yields 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(kv::textIconWidth(64, 32, 20), 40.0f);
    EXPECT_FLOAT_EQ(kv::textIconWidth(64, 0, 20), 0.0f);
    // Palette entries are fractions of 255; this one is 10 / 255.
    EXPECT_FLOAT_EQ(kv::mainFontPalette()[12][2], 0.039216f);
    EXPECT_FLOAT_EQ(kv::mainFontPalette()[19][3], 0.0f);
}

}  // namespace
