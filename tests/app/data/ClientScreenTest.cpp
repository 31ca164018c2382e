#include <gtest/gtest.h>

#include "app/data/ClientScreen.h"
#include "engine/gfx/GfxState.h"

namespace {

TEST(ClientScreenViews, ScaleAndFieldOfViewByDrawable)
{
    struct Case {
        float w, h;
        float scale, worldFov;
    };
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
        EXPECT_EQ(v.world.scale, v.ui.scale);
        EXPECT_NEAR(v.world.fovDegrees, c.worldFov, 2e-3f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.ui.fovDegrees, 45.0f);
        EXPECT_FLOAT_EQ(v.world.nearDistance, 16.0f);
        EXPECT_FLOAT_EQ(v.ui.minusTanHalfFov, -0.41421357f);
        EXPECT_NEAR(v.ui.scaledHeight, c.h * c.scale, 1e-2f);
    }
}

TEST(ClientScreenViews, AnEmptyDrawableKeepsThePreviousMetrics)
{
    ASSERT_TRUE(kv::updateScreenMetrics(1334, 750));
    EXPECT_NEAR(f::g_screenMetrics.uiScale, 1.0226667f, 1e-5f);
    EXPECT_NEAR(f::g_screenMetrics.uiHeight, 767.0f, 1e-3f);
    EXPECT_FALSE(kv::updateScreenMetrics(0, 0));
    EXPECT_FALSE(kv::updateScreenMetrics(100, 0));
    EXPECT_EQ(f::g_screenMetrics.pixelWidth, 1334);
    EXPECT_NEAR(f::g_screenMetrics.uiScale, 1.0226667f, 1e-5f);
    EXPECT_EQ(kv::clientViews().ui.pixelHeight, 750);
}

TEST(ClientTextIcons, TableBoundsAndWidths)
{
    EXPECT_EQ(kv::textIconFrame(1), 218);
    EXPECT_EQ(kv::textIconFrame(12), 135);
    for (int32_t icon : {0, 10, 13, 15, 16, 255, -1}) {
        EXPECT_EQ(kv::textIconFrame(icon), -1) << icon;
    }
    EXPECT_FLOAT_EQ(kv::textIconWidth(64, 32, 20), 40.0f);
    EXPECT_FLOAT_EQ(kv::textIconWidth(64, 0, 20), 0.0f);
    EXPECT_FLOAT_EQ(kv::mainFontPalette()[12][2], 0.039216f);
    EXPECT_FLOAT_EQ(kv::mainFontPalette()[19][3], 0.0f);
}

}  // namespace
