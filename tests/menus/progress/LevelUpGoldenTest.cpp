// The level-up popup as the player sees it once its numbers counted up:
// the leader, the new level on its badge, the new tower health and damage.
#include <gtest/gtest.h>

#include <string>

#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/resources/Resources.h"
#include "menus/MenuGoldenFixture.h"
#include "menus/progress/SampleRules.h"
#include "menus/progress/StateMenuPlayerLevelUp.h"

namespace {

using kv::StateMenuPlayerLevelUp;

class LevelUpPicture : public menutest::MenuGoldenTest {
protected:
    void SetUp() override
    {
        menutest::MenuGoldenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(menutest::loadSampleRules());
        // The leader's texture is read anew: an earlier golden test's cache
        // clearing leaves the catalogue's texture pointers behind.
        kv::Resources::shutdown();
        ASSERT_TRUE(kv::Resources::init(kv::Resources::DEFAULT_FILE));
    }
    void TearDown() override
    {
        kv::BattleConfig::resetDefaults();
        menutest::MenuGoldenTest::TearDown();
    }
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
