// The battle screen's interface and HUD drawn headless over a cleared frame
// at a fixed tick of a seeded local battle, against its golden picture.
#include <gtest/gtest.h>

#include <string>

#include "app/fight/StateProtoFootball.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "battle/runner/HeadlessBattle.h"
#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "support/ModeBattle.h"
#include "support/app/UiGoldenFixture.h"
#include "support/gfx/GoldenImage.h"

namespace {

using FightGoldenFixture = apptest::UiGoldenTest;

// Steps the battle screen through 420 frames of a seeded battle, then clears the frame and
// compares a single redraw with a stored picture. The runner and the screen's listener are
// attached before the match is prepared, so both are in place when the battle begins. The seed,
// frame time and frame count are all fixed; changing one of them can change the picture.
TEST_F(FightGoldenFixture, InterfaceAndHudAtAFixedTickMatchTheirGolden)
{
    battletest::ModeMatch battle;
    kv::StateProtoFootball screen;
    kv::battleRunner().start(&battle.match);
    battle.match.setListener(&screen.battleListener());
    screen.load();
    screen.enter(false);
    battle.match.aiProfile = 40;
    ASSERT_EQ(battle.prepare(2, 11), kv::Match::PREPARE_OK);
    screen.onBattleStarted(false);
    for (int frame = 0; frame < 420; ++frame) {
        screen.update(1.0f / 60.0f);
        // Drawing advances the cards' pop-in scale.
        if (frame >= 360) {
            // Frames 360 to 419 are drawn, which gives the scale 60 steps to settle before it is
            // checked below.
            screen.render();
        }
    }
    ASSERT_EQ(battle.match.state, kv::Match::RUNNING);
    const auto* background = dynamic_cast<const f::UINodeItemSprite*>(screen.slot(0).background);
    ASSERT_NE(background, nullptr);
    ASSERT_NE(f::Ui::findAtlas("UI:Menu"), nullptr);
    EXPECT_EQ(background->atlas, f::Ui::findAtlas("UI:Menu"));
    // Slot 2 is selected and given one update, while the scale check looks at slot 0.
    screen.selectCardSlot(2);
    screen.update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(background->scale, 1.0f);

    clearFrame();
    screen.render();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/fight/golden/battle_screen.png", {3, 0.003}));
    screen.exit(true);
    screen.unload();
}

}  // namespace
