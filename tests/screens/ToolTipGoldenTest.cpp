// Tooltips as a player sees them, on the app screens' golden set-up (320 x
// 180 pixels showing 1364 x 767 UI units, English texts): the widget
// gallery's pages of a text tooltip on each side of its anchor with the
// arrow towards it, and a content tooltip whose own box is hidden.
#include <gtest/gtest.h>

#include "engine/ui/UIAnimList.h"
#include "screens/ToolTip.h"
#include "screens/WidgetGallery.h"
#include "support/app/UiGoldenFixture.h"
#include "support/gfx/GoldenImage.h"

namespace {

using kv::ToolTipManager;
using kv::WidgetGallery;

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
        gallery.clear(root);
        f::UINode::deleteTree(root);
        f::UINode::processDeferred();
        ToolTipManager::deinit();
        apptest::UiGoldenTest::TearDown();
    }
    // Faded in: the shared list and the manager run for half a second.
    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            anims.update(0.05f);
            ToolTipManager::update(0.05f);
        }
    }
    static constexpr kvtest::GoldenTolerance kTolerance{3, 0.003};

    f::UIAnimList anims;
    f::UINode* root = nullptr;
    WidgetGallery gallery;
};

TEST_F(ToolTipPictures, TextTooltipsOnEachSideOfTheirAnchor)
{
    ASSERT_NE(f::Ui::findGrid9("ToolTip"), nullptr);
    ASSERT_NE(f::Ui::findTextDef("T:Left"), nullptr);
    ASSERT_NE(f::Ui::findColor("Gray:Dark"), nullptr);
    ASSERT_TRUE(gallery.build(WidgetGallery::TooltipSides, root));
    EXPECT_EQ(ToolTipManager::openCount(), 4u);
    settle();
    EXPECT_TRUE(kvtest::matchesGolden(drawnTree(root), "screens/golden/tooltip_sides.png", kTolerance));
}

TEST_F(ToolTipPictures, AContentTooltipWithItsBoxHidden)
{
    ASSERT_TRUE(gallery.build(WidgetGallery::TooltipContent, root));
    ASSERT_EQ(ToolTipManager::openCount(), 2u);
    settle();
    int32_t hidden = 0;
    for (int32_t id = 1; id < 10000 && hidden == 0; ++id) {
        if (const kv::UINodeItemToolTip* tip = ToolTipManager::find(id); tip != nullptr && tip->boxHidden) {
            hidden = id;
        }
    }
    EXPECT_NE(hidden, 0) << "one tooltip draws only its content";
    EXPECT_TRUE(kvtest::matchesGolden(drawnTree(root), "screens/golden/tooltip_content.png", kTolerance));
}

}  // namespace
