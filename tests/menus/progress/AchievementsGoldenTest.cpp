// The sample's five-tier achievement (challenges) as the achievements list
// draws its row: one tier claimed on the way to the second, three tiers
// claimed on the way to the fourth, all five claimed.
#include <gtest/gtest.h>

#include "engine/gfx/Draw2D.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/data/tables/LogicAchievementTable.h"
#include "menus/MenuGoldenFixture.h"
#include "menus/progress/AchievementList.h"
#include "menus/progress/AchievementRows.h"
#include "screens/UICard.h"
#include "support/StaticDataFixture.h"

namespace {

class AchievementsPicture : public menutest::MenuGoldenTest {
protected:
    // The bars draw from what the application loads at start-up.
    void SetUp() override
    {
        menutest::MenuGoldenTest::SetUp();
        if (!HasFatalFailure()) kv::GlowTextures::load();
    }
    void TearDown() override
    {
        kv::GlowTextures::release();
        menutest::MenuGoldenTest::TearDown();
    }
};

TEST_F(AchievementsPicture, TheFiveTierRowAtThreeClaimSteps)
{
    ASSERT_TRUE(statictest::loadSample());
    const LogicAchievementTable* table = LogicStaticTables::getAchievementTable();
    ASSERT_NE(table, nullptr);
    const LogicAchievementData* challenges = table->findDefinition(108);
    ASSERT_NE(challenges, nullptr);
    ASSERT_EQ(challenges->m_tiers.size(), 5u);
    // No full bar: its glow follows the clock.
    kv::AchievementList list = {kv::achievements::makeEntry(*challenges, 9, -1, 3, 1),
                                kv::achievements::makeEntry(*challenges, 9, -1, 12, 3),
                                kv::achievements::makeEntry(*challenges, 9, -1, 50, 5)};
    kv::AchievementRows rows;
    rows.loadTemplate("/ui/menu/achievement/achievement_itemmember.txt");
    rows.attach(nullptr, &list);
    const float h = rows.getItemHeight(0);
    ASSERT_GT(h, 0.0f);
    const float w = f::g_screenMetrics.uiWidth;
    const float centre = f::g_screenMetrics.uiHeight * 0.5f;
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    clearFrame();
    f::Draw2D::begin(13, kUiScale);
    for (int32_t i = 0; i < 3; ++i) {
        rows.drawItem(i, f::Vector3{w * 0.5f, centre + static_cast<float>(i - 1) * (h + 2.0f), 0.0f}, f::Size2{w, h},
                      colour, false, 1.0f);
    }
    f::Draw2D::end();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "menus/golden/achievements_five_tiers.png",
                                      kvtest::GoldenTolerance{3, 0.003}));
    rows.release();
}

}  // namespace
