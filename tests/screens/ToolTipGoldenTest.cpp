// Tooltips as a player sees them, on the app screens' golden set-up (320 x
// 180 pixels showing 1364 x 767 UI units, English texts): a text tooltip on
// each side of its anchor with the arrow towards it, and a content tooltip
// whose own box is hidden.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/UIAnimList.h"
#include "screens/ToolTip.h"
#include "support/app/UiGoldenFixture.h"
#include "support/gfx/GoldenImage.h"

namespace {

using kv::ToolTipManager;
using kv::ToolTipParams;

class ToolTipPictures : public apptest::UiGoldenTest {
protected:
    void SetUp() override
    {
        apptest::UiGoldenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ToolTipManager::init(&anims);
        root = new f::UINode();
        root->nameHash = f::UINode::ROOT_HASH;
    }
    void TearDown() override
    {
        f::UINode::deleteTree(root);
        f::UINode::processDeferred();
        ToolTipManager::deinit();
        apptest::UiGoldenTest::TearDown();
    }
    // A dark box (an anchor) at (x, y) from the screen centre.
    f::UINode* box(float x, float y, float w, float h, const char* grid = "BgPopup:01")
    {
        auto* node = new f::UINodeItem9Grid();
        node->grid = f::Ui::findGrid9(grid);
        node->x = x;
        node->y = y;
        node->w = w;
        node->h = h;
        root->addChild(node);
        return node;
    }
    // Faded in: the shared list and the manager run for half a second.
    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            anims.update(0.05f);
            ToolTipManager::update(0.05f);
        }
    }
    f::ImageBuffer drawn()
    {
        clearFrame();
        f::Draw2D::begin(13, kUiScale);
        f::UINode::render(root, f::Matrix4::identity(), 1, 1, 1, 1);
        f::Draw2D::end();
        return readScreen();
    }
    static constexpr kvtest::GoldenTolerance kTolerance{3, 0.003};

    f::UIAnimList anims;
    f::UINode* root = nullptr;
};

TEST_F(ToolTipPictures, TextTooltipsOnEachSideOfTheirAnchor)
{
    ASSERT_NE(f::Ui::findGrid9("ToolTip"), nullptr);
    ASSERT_NE(f::Ui::findTextDef("T:Left"), nullptr);
    ASSERT_NE(f::Ui::findColor("Gray:Dark"), nullptr);
    struct Case {
        int32_t side;
        float x, y;
        const char* text;
    };
    for (const Case& c : {Case{1, -180, -220, "Left of its anchor"}, Case{2, 180, -220, "Right of it"},
                          Case{3, -330, 270, "Above: a longer text that wraps onto more than one line"},
                          Case{4, 330, 70, "Below it"}}) {
        ToolTipParams p;
        p.side = c.side;
        p.offset[1] = 0;
        p.closingMode = 2;
        EXPECT_GT(ToolTipManager::show(box(c.x, c.y, 80, 80), c.text, p), 0);
    }
    settle();
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "screens/golden/tooltip_sides.png", kTolerance));
}

TEST_F(ToolTipPictures, AContentTooltipWithItsBoxHidden)
{
    // The tutorial's pointing panel: only the content draws, shifted by
    // nothing, beside the anchor.
    f::UINode* anchor = box(-200, 0, 120, 120);
    auto* panel = new f::UINodeItem9Grid();
    panel->grid = f::Ui::findGrid9("BgPopup:01");
    panel->w = 260;
    panel->h = 140;
    ToolTipParams p;
    p.side = 2;
    p.offset[1] = 0;
    p.closingMode = 2;
    p.flags = 1;
    p.boxShift[0] = 400;  // ignored without the box
    const int32_t hidden = ToolTipManager::showNode(anchor, panel, p);
    ASSERT_GT(hidden, 0);
    // The same content with its box, for comparison, below.
    auto* second = new f::UINodeItem9Grid();
    second->grid = f::Ui::findGrid9("BgPopup:01");
    second->w = 160;
    second->h = 60;
    p.flags = 0;
    p.side = 4;
    p.boxShift[0] = 0;
    ASSERT_GT(ToolTipManager::showNode(box(300, -150, 80, 80), second, p), 0);
    settle();
    EXPECT_TRUE(ToolTipManager::find(hidden)->boxHidden);
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "screens/golden/tooltip_content.png", kTolerance));
}

}  // namespace
