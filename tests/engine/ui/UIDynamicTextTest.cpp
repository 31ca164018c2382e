// The system-font text cache, with a test rasteriser that draws a box per
// code point (stable across FreeType versions).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/gfx/Texture.h"
#include "engine/ui/UIDynamicText.h"
#include "engine/ui/UIWidgets.h"
#include "platform/image/ImageBuffer.h"
#include "support/gfx/GfxTestFixture.h"
#include "support/ui/BoxTextRasteriser.h"
#include "support/ui/RecordingUIHost.h"

namespace {

using uitest::g_uiBoxRenders;
using uitest::uiBoxRasteriser;

// The cache is one shared instance, so it is emptied and given its rasteriser before each test,
// and emptied and stripped of it afterwards.
class UIDynamicTextCache : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before graphics are started on top of it.
        if (HasFatalFailure()) {
            return;
        }
        startGraphics(0, true);
        cache().clear();
        cache().setRasteriser(&uiBoxRasteriser);
        cache().touch();
        g_uiBoxRenders = 0;
    }
    void TearDown() override
    {
        // Cached textures are dropped while graphics are still up, before the base class takes
        // them down.
        cache().clear();
        cache().setRasteriser(nullptr);
        kvtest::GfxTest::TearDown();
    }
    static f::DynamicTextCache& cache() { return f::DynamicTextCache::instance(); }
    // Its now field is the clock that the cache measures idle time by, so tests age entries by
    // adding seconds to it.
    uitest::RecordingUIHost host;
};

TEST_F(UIDynamicTextCache, PointSizesShareAnEntryByTheirWholePart)
{
    f::Texture* a = cache().getTexture("Player", 24.0f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache().getTexture("Player", 24.9f), a);
    EXPECT_NE(cache().getTexture("Player", 25.0f), a);
    // 24.0 and 24.9 both count as 24 and share one render; 25.0 needs the second.
    EXPECT_EQ(g_uiBoxRenders, 2);
    EXPECT_FLOAT_EQ(a->width, 64.0f);
    EXPECT_EQ(a->storedWidth, 64);  // unwrapped: the bitmap's width
    // Wrapped textures keep the text width; a forced render replaces the entry.
    f::Texture* wrapped = cache().getWrappedTexture("Player One", false, 24, 45);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->storedWidth, 40);
    EXPECT_FLOAT_EQ(wrapped->height, 48.0f);
    EXPECT_EQ(cache().getWrappedTexture("Player One", false, 24, 45), wrapped);
    cache().getWrappedTexture("Player One", true, 24, 45);
    // Two renders from above, one for the first wrapped request, none for its repeat and one
    // forced make 4. The forced one replaces its entry, so the size stays at 3: sizes 24 and 25
    // and the wrapped text. The old wrapped pointer is not used after that.
    EXPECT_EQ(g_uiBoxRenders, 4);
    EXPECT_EQ(cache().size(), 3u);
}

TEST_F(UIDynamicTextCache, UnusedTexturesGoAfterThirtySeconds)
{
    cache().getWrappedTexture("old", false, 20, 100);
    host.now += 10;
    cache().getTexture("newer", 20);
    host.now += 21;  // "old" unused for 31 s, "newer" for 21 s
    // Old entries are cleared out in the course of a request, so a new text is asked for to set
    // that off. It takes the place of the dropped one, leaving "newer" and "trigger".
    cache().getTexture("trigger", 20);
    EXPECT_EQ(cache().size(), 2u);
    g_uiBoxRenders = 0;
    cache().getTexture("newer", 20);
    EXPECT_EQ(g_uiBoxRenders, 0);
    // A fresh render proves that this entry was the one dropped; the request for "newer" above
    // cost none.
    cache().getWrappedTexture("old", false, 20, 100);
    EXPECT_EQ(g_uiBoxRenders, 1);
}

TEST_F(UIDynamicTextCache, OddSizesAndEmptyTextsAreSafe)
{
    EXPECT_EQ(f::DynamicTextCache::keyOf("x", -5), f::DynamicTextCache::keyOf("x", 0));
    EXPECT_EQ(f::DynamicTextCache::keyOf("x", std::numeric_limits<float>::quiet_NaN()),
              f::DynamicTextCache::keyOf("x", 0));
    // A size that is not a number counts as 0, and nothing is rendered or stored for it, just as
    // for an empty text.
    EXPECT_EQ(cache().getTexture("x", std::numeric_limits<float>::quiet_NaN()), nullptr);
    EXPECT_EQ(cache().getTexture("", 20), nullptr);
    EXPECT_EQ(cache().size(), 0u);
    f::Texture* t = cache().getTexture("abc", 20);
    // The entry can be dropped by its texture or by its key. The pointer t is not used again after
    // this.
    cache().remove(t);
    EXPECT_EQ(cache().size(), 0u);
    cache().getTexture("abc", 20);
    cache().removeKey(f::DynamicTextCache::keyOf("abc", 20));
    EXPECT_EQ(cache().size(), 0u);
}

// The point size ceiling is 1024: at and above it every size is 1024 (one
// key, one rasterised size), just below it a size is its own.
TEST_F(UIDynamicTextCache, PointSizesStopAt1024)
{
    EXPECT_EQ(f::DynamicTextCache::clampPointSize(1023.0f), 1023.0f);
    EXPECT_EQ(f::DynamicTextCache::clampPointSize(1024.0f), 1024.0f);
    EXPECT_EQ(f::DynamicTextCache::clampPointSize(1025.0f), 1024.0f);
    EXPECT_EQ(f::DynamicTextCache::clampPointSize(2048.0f), 1024.0f);
    EXPECT_EQ(f::DynamicTextCache::clampPointSize(std::numeric_limits<float>::infinity()), 1024.0f);
    // The key uses the clamped size, so 1500 shares the entry of 1024, while 1023 keeps its own.
    EXPECT_EQ(f::DynamicTextCache::keyOf("x", 1500.0f), f::DynamicTextCache::keyOf("x", 1024.0f));
    EXPECT_NE(f::DynamicTextCache::keyOf("x", 1023.0f), f::DynamicTextCache::keyOf("x", 1024.0f));
}

TEST_F(UIDynamicTextCache, UpdateTextureSizesTheNodeAndLeavesNothingCached)
{
    f::UINodeItemTextDynamic name;
    name.w = 100;
    name.anchorX = 0;
    name.setText("Ann", nullptr, 1, 18);
    const f::Size2 size = name.updateTexture(true);
    EXPECT_FLOAT_EQ(size.w, 32.0f);  // three boxes, rounded up to 8 pixels
    EXPECT_FLOAT_EQ(size.h, 16.0f);
    EXPECT_FLOAT_EQ(name.w, 32.0f);
    EXPECT_FLOAT_EQ(name.h, 16.0f);
    // With anchorX 0 the left edge stays put while the width shrinks from 100 to 32. The edge was
    // at 0 - 50 = -50, and the new centre is -50 + 16 = -34.
    EXPECT_FLOAT_EQ(name.x, -34.0f);
    EXPECT_EQ(cache().size(), 0u);
}

TEST_F(UIDynamicTextCache, SetTextLeavesTheShadowAndMarksTheTextDirty)
{
    f::UINodeItemTextDynamic name;
    name.setText("Ann", nullptr, 1, 18);
    EXPECT_FLOAT_EQ(name.shadowColour[3], 1.0f);
    // Nothing has called updateTexture yet, so the flag set by setText is still up.
    EXPECT_TRUE(name.dirty);
}

}  // namespace
