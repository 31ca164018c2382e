// The level-up popup as the player sees it once its numbers counted up:
// the leader, the new level on its badge, the new tower health and damage.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "menus/progress/StateMenuPlayerLevelUp.h"
#include "screens/ScreenServices.h"
#include "support/app/UiGoldenFixture.h"
#include "support/gfx/GoldenImage.h"
#include "support/ui/RecordingUIHost.h"
#include "visual/resources/ModelGraphics.h"

namespace {

using kv::StateMenuPlayerLevelUp;

class LevelUpPicture : public apptest::UiGoldenTest {
protected:
    void SetUp() override
    {
        apptest::UiGoldenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        kv::initModelGraphics();
        f::g_screenMetrics.fovDegrees = 45.0f;
        f::g_screenMetrics.nearDistance = 1.0f;
        f::g_screenMetrics.farDistance = 80.0f;
        services.anims = &anims;
        kv::setScreenServices(&services);
        f::setUIHost(&host);
        std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/../../data/live.bin/logic/settings.json");
        std::stringstream text;
        text << in.rdbuf();
        const std::string rules = text.str();
        ASSERT_TRUE(kv::BattleConfig::load(rules.data(), static_cast<int32_t>(rules.size())));
    }
    void TearDown() override
    {
        kv::BattleConfig::resetDefaults();
        anims.clear();
        f::UINode::processDeferred();
        f::setUIHost(nullptr);
        kv::setScreenServices(nullptr);
        kv::shutdownModelGraphics();
        apptest::UiGoldenTest::TearDown();
    }

    kv::RecordingScreenServices services;
    f::UIAnimList anims;
    uitest::RecordingUIHost host;
};

TEST_F(LevelUpPicture, TheNewLevelAndItsValues)
{
    StateMenuPlayerLevelUp popup;
    popup.load();
    StateMenuPlayerLevelUp::prepare(5);
    popup.enter(false);
    for (int i = 0; i < 200 && popup.phase() != StateMenuPlayerLevelUp::Done; ++i) {
        popup.update(1.0f / 60.0f);
    }
    ASSERT_EQ(popup.phase(), StateMenuPlayerLevelUp::Done);
    clearFrame();
    popup.render();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "menus/golden/level_up_done.png", kvtest::GoldenTolerance{3, 0.003}));
    popup.exit(true);
    popup.unload();
}

}  // namespace
