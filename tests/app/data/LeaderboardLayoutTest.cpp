// The leaderboard's season countdown (its heading over the time left) reads
// clear of the tabs below it at each window size players use, where the
// readable floor draws its small texts larger than the layout's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/data/ClientScreen.h"
#include "engine/ui/UILayoutLoader.h"
#include "support/app/UiGoldenFixture.h"

namespace {

class LeaderboardLayout : public apptest::UiGoldenTest {};

TEST_F(LeaderboardLayout, TheSeasonCountdownStandsAboveTheTabsAtEveryWindowSize)
{
    f::UINode root;
    std::string error;
    ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/leaderboard/leaderboard.txt", &root, false, &error)) << error;
    const f::UINode* heading = root.findChild("SEASONTIMER_HEA", true);
    const f::UINode* timer = root.findChild("SEASONTIMER", true);
    const f::UINode* base = root.findChild("BASE", true);
    ASSERT_TRUE(heading != nullptr && timer != nullptr && base != nullptr);
    const auto* label = dynamic_cast<const f::UINodeItemText*>(timer);
    ASSERT_TRUE(label != nullptr && label->textDef != nullptr && label->textDef->font != nullptr);
    f::BitmapFont& font = *label->textDef->font;
    const struct {
        int width, height;
    } sizes[] = {{1280, 720}, {1024, 768}, {2560, 1080}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        kv::ClientViews views;
        ASSERT_TRUE(kv::computeClientViews(float(size.width), float(size.height), size.height, views));
        // The floor in interface units, and the line it gives a small text.
        const float floorUnits = kv::readableTextPixels(size.height, 1.0f) * views.ui.scale;
        const float sy = std::max(label->textDef->scale[1], floorUnits / font.digitHeight());
        const float half = 0.5f * sy * static_cast<float>(font.header.lineHeight);
        EXPECT_GE(heading->y - half, -base->h * 0.5f) << "the heading inside the panel";
        EXPECT_LE(heading->y + half, timer->y - half) << "the heading over the time left";
        for (const char* tab : {"TAB_PLAYERS", "TAB_SOCIAL", "TAB_TRIBES"}) {
            const f::UINode* node = root.findChild(tab, true);
            ASSERT_NE(node, nullptr);
            EXPECT_LE(timer->y + half, node->y - node->h * 0.5f) << tab;
        }
    }
    root.removeAllChildren(true, true);
}

}  // namespace
