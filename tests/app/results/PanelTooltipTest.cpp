// The tooltip panel the results and the challenge intro show: where each
// style puts it around its anchor, the screen edges, an anchor that goes
// away, and closing by time.
#include <gtest/gtest.h>

#include "app/results/PanelTooltip.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UINode.h"

namespace {

// Builds a root the size of the screen with a 40 by 40 anchor inside it, and a hidden 200 by 60
// template outside that tree. The expected centres in the tests come from the template's half
// sizes, 100 and 30.
class PanelTooltipPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first: the root's size below is read from the metrics.
        f::setScreenSize(1334, 750, 1.0f);
        screenRoot = f::UINode::create(0);
        screenRoot->nameHash = f::UINode::ROOT_HASH;
        screenRoot->w = f::g_screenMetrics.uiWidth;
        screenRoot->h = f::g_screenMetrics.uiHeight;
        anchor = f::UINode::create(0);
        anchor->w = anchor->h = 40.0f;
        screenRoot->addChild(anchor);
        templ = f::UINode::create(9);
        templ->w = 200.0f;
        templ->h = 60.0f;
        templ->r = 0.2f;
        templ->flags |= f::UINode::Hidden;
    }
    void TearDown() override
    {
        // Deleting the root takes the anchor with it; the template was never added to the root, so
        // it needs its own call.
        f::UINode::deleteTree(screenRoot);
        f::UINode::deleteTree(templ);
    }
    // Places the anchor at a screen point (UI units).
    void putAnchor(float x, float y)
    {
        // Child positions count from the root's centre, so half the screen is subtracted: a point
        // in the exact middle gives 0, 0.
        anchor->x = x - f::g_screenMetrics.uiWidth * 0.5f;
        anchor->y = y - f::g_screenMetrics.uiHeight * 0.5f;
    }

    f::UINode* screenRoot = nullptr;
    f::UINode* anchor = nullptr;
    f::UINode* templ = nullptr;
};

TEST_F(PanelTooltipPlacement, EachStyleSitsItsWayAroundTheAnchorsPoint)
{
    const float tail = kv::PanelTooltip::TailLength;
    struct Case {
        int style;
        float centreDx, centreDy;  // from the point
        bool hasTail;
    };
    // Above and below move the centre by half the height (30) plus the tail. Above-left also moves
    // it left by half the width less two tail lengths, so the panel's right edge ends two tail
    // lengths right of the point.
    const Case cases[] = {
        {kv::PanelTooltip::StyleCentred, 0.0f, 0.0f, false},
        {kv::PanelTooltip::StyleAbove, 0.0f, -30.0f - tail, true},
        {kv::PanelTooltip::StyleBelow, 0.0f, 30.0f + tail, true},
        {kv::PanelTooltip::StyleAboveLeft, -100.0f + 2.0f * tail, -30.0f - tail, true},
    };
    putAnchor(600.0f, 400.0f);
    kv::PanelTooltip tip;
    for (const Case& c : cases) {
        ASSERT_TRUE(tip.open(templ, anchor, -36.0f, -30.0f, c.style, 0.0f)) << c.style;
        // The point is the anchor's position plus the offset passed to open: 600 - 36 = 564 and
        // 400 - 30 = 370.
        EXPECT_FLOAT_EQ(tip.pointX(), 564.0f) << c.style;
        EXPECT_FLOAT_EQ(tip.pointY(), 370.0f) << c.style;
        EXPECT_FLOAT_EQ(tip.centreX(), 564.0f + c.centreDx) << c.style;
        EXPECT_FLOAT_EQ(tip.centreY(), 370.0f + c.centreDy) << c.style;
        ASSERT_NE(tip.panel(), nullptr);
        EXPECT_EQ(tip.panel()->flags & f::UINode::Hidden, 0u) << "the copy shows, its template stays hidden";
        EXPECT_NE(templ->flags & f::UINode::Hidden, 0u);
        // The panel's parent holds the panel alone, or the panel and its tail.
        EXPECT_EQ(tip.panel()->getParent()->getChildren().size(), c.hasTail ? 2u : 1u) << c.style;
    }
}

TEST_F(PanelTooltipPlacement, ThePanelStaysOnTheScreenAndFollowsItsAnchor)
{
    kv::PanelTooltip tip;
    putAnchor(20.0f, 30.0f);  // near the top left corner
    ASSERT_TRUE(tip.open(templ, anchor, 0.0f, 0.0f, kv::PanelTooltip::StyleAbove, 0.0f));
    const float margin = kv::PanelTooltip::ScreenMargin;
    // Centred on x = 20, a panel 200 wide would start at -80, so it is pushed in until its left
    // edge sits at the margin. Its height is handled alike: the unclamped centre would be 30 - 30
    // - tail, above the screen.
    EXPECT_FLOAT_EQ(tip.centreX(), 100.0f + margin);
    EXPECT_FLOAT_EQ(tip.centreY(), 30.0f + margin);
    EXPECT_FLOAT_EQ(tip.pointX(), 20.0f) << "the tail still aims at the anchor";
    putAnchor(700.0f, 500.0f);
    tip.update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(tip.centreX(), 700.0f);
    EXPECT_FLOAT_EQ(tip.pointY(), 500.0f);
}

TEST_F(PanelTooltipPlacement, AnAnchorDeletedWhileShownLeavesThePanelWhereItWas)
{
    kv::PanelTooltip tip;
    putAnchor(500.0f, 300.0f);
    // A duration of 0 sets no time limit here: the panel is still open after the update below. The
    // vertical offset gives 300 - 118 = 182.
    ASSERT_TRUE(tip.open(templ, anchor, 0.0f, -118.0f, kv::PanelTooltip::StyleCentred, 0.0f));
    f::UINode::deleteTree(anchor);
    anchor = nullptr;
    tip.update(1.0f / 60.0f);
    EXPECT_TRUE(tip.isOpen());
    EXPECT_FLOAT_EQ(tip.centreX(), 500.0f);
    EXPECT_FLOAT_EQ(tip.centreY(), 182.0f);
}

TEST_F(PanelTooltipPlacement, TimedPanelsCloseByThemselvesAndAMissingTemplateShowsNothing)
{
    kv::PanelTooltip tip;
    EXPECT_FALSE(tip.open(nullptr, anchor, 0.0f, 0.0f, 0, 4.0f));
    EXPECT_FALSE(tip.isOpen());
    tip.update(1.0f);
    tip.render();  // nothing to draw, nothing to crash on
    ASSERT_TRUE(tip.open(templ, nullptr, 0.0f, -118.0f, kv::PanelTooltip::StyleCentred, 4.0f));
    EXPECT_FLOAT_EQ(tip.centreX(), f::g_screenMetrics.uiWidth * 0.5f) << "no anchor: the screen centre";
    EXPECT_FLOAT_EQ(tip.centreY(), f::g_screenMetrics.uiHeight * 0.5f - 118.0f);
    // 239 frames make about 3.98 s, just short of the 4 s limit. The double step afterwards brings
    // the sum to about 4.02 s, so float rounding cannot decide the outcome.
    for (int frame = 0; frame < 239; ++frame) {
        tip.update(1.0f / 60.0f);
    }
    EXPECT_TRUE(tip.isOpen());
    tip.update(2.0f / 60.0f);
    EXPECT_FALSE(tip.isOpen()) << "closed after 4 s";
}

}  // namespace
