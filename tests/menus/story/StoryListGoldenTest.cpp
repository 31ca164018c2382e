// The story list's header as the player sees it: the scroll icon at its
// right beside the count of scrolls, the title at its left.
#include <gtest/gtest.h>

#include "engine/gfx/Draw2D.h"
#include "menus/MenuGoldenFixture.h"
#include "menus/story/StateMenuStoryScroll.h"

namespace {

class StoryListPicture : public menutest::MenuGoldenTest {};

TEST_F(StoryListPicture, TheHeaderShowsItsScrollIcon)
{
    kv::StateMenuStoryScroll menu;
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    clearFrame();
    f::Draw2D::begin(13, kUiScale);
    const float h = menu.getItemHeight(0);
    menu.drawItem(0, f::Vector3{f::g_screenMetrics.uiWidth * 0.5f, f::g_screenMetrics.uiHeight * 0.5f, 0.0f},
                  f::Size2{180.0f, h}, colour, false, 1.0f);
    f::Draw2D::end();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "menus/golden/story_list_header.png",
                                      kvtest::GoldenTolerance{3, 0.003}));
}

}  // namespace
