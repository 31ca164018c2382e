// The results screen drawn headless once the crowns are shown, against its
// golden picture.
#include <gtest/gtest.h>

#include <string>

#include "app/results/StateGameResults.h"
#include "app/tutorial/ChallengeIntroPanel.h"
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
#include "screens/ToolTip.h"
#include "support/ModeBattle.h"
#include "support/app/UiGoldenFixture.h"
#include "support/app/ResultsHomeRig.h"
#include "support/gfx/GoldenImage.h"
#include "app/results/RendererFlagResults.h"

namespace {

class ResultsGoldenFixture : public apptest::UiGoldenTest {
protected:
    // Tooltips in the style of the UI definitions, shown at once (no list
    // to fade through).
    void SetUp() override
    {
        apptest::UiGoldenTest::SetUp();
        kv::ToolTipManager::init(nullptr);
    }
    void TearDown() override
    {
        kv::ToolTipManager::deinit();
        // The process's intro panel keeps trees of this test's definitions,
        // which the base frees: as the application's data release does.
        kv::challengeIntroPanel().release();
        apptest::UiGoldenTest::TearDown();
    }
    // Seed 11 against an opponent of the given profile, run by the runner and
    // already over: what the results screen follows.
    static void finishedBattle(battletest::ModeMatch& battle, int32_t aiProfile)
    {
        kv::battleRunner().start(&battle.match);
        battle.match.aiProfile = aiProfile;
        ASSERT_EQ(battle.prepare(2, 11), kv::Match::PREPARE_OK);
        battle.match.state = kv::Match::FINISHED;
    }
};

// A win and a 0-0 draw: the crowns won over their dim places, the winner's
// mark, or "Draw" on both placards; the opponent's level on its badge.
TEST_F(ResultsGoldenFixture, TheScreenAfterTheCrownsMatchesItsGolden)
{
    struct Ending {
        int32_t own, other;
        const char* golden;
    };
    for (const Ending& e : {Ending{2, 1, "results_crowns"}, Ending{0, 0, "results_draw"}}) {
        SCOPED_TRACE(e.golden);
        battletest::ModeMatch battle;
        finishedBattle(battle, 40);
        ASSERT_FALSE(HasFatalFailure());
        kv::StateGameResults results;
        results.load();
        results.enter(false);
        kv::ResultsRewards rewards;
        rewards.gold = 20;
        results.setRewards(rewards, 0);
        kv::ResultsScores scores;
        scores.ownCrowns = e.own;
        scores.opponentCrowns = e.other;
        results.setBattleResult(scores);
        for (int frame = 0; frame < 2000 && results.phase() < 3; ++frame) {
            results.update(1.0f / 60.0f);
        }
        ASSERT_EQ(results.phase(), 3);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(results.crownShown(i), i < 3 ? i < e.own : i - 3 < e.other) << i;
        }
        const bool draw = e.own == e.other;
        EXPECT_EQ(results.winnerShown(), draw ? -1 : 0);
        for (const char* pack : {"PACK_00", "PACK_01"}) {
            f::UINode* mark = results.node(pack) != nullptr ? results.node(pack)->findChild("DRAW", true) : nullptr;
            ASSERT_NE(mark, nullptr) << pack;
            EXPECT_EQ((mark->flags & f::UINode::Hidden) == 0, draw) << pack;
            EXPECT_NEAR(mark->scale, draw ? 1.0f : mark->scale, 1e-3f) << pack;
        }
        clearFrame();
        results.render();
        EXPECT_TRUE(kvtest::matchesGolden(readScreen(), std::string("app/results/golden/") + e.golden + ".png",
                                          {3, 0.003}));
        results.exit(true);
        results.unload();
    }
}

// The results' banners are cloths drawn with the screen: both slide in with
// their banners, the opponent's out again while the own one stays.
TEST_F(ResultsGoldenFixture, TheBannersClothsSlideInAndTheOpponentsOut)
{
    battletest::ModeMatch battle;
    finishedBattle(battle, 40);
    ASSERT_FALSE(HasFatalFailure());
    kv::StateGameResults results;
    results.load();
    results.enter(false);
    results.setRewards(kv::ResultsRewards{}, -1);
    results.setBattleResult(kv::ResultsScores{2, 1, 0, 0, 0, 0});
    for (int32_t side = 0; side < 2; ++side) {
        EXPECT_EQ(results.bannerRenderer(side).cloth().points().size(), 88u);
        EXPECT_FLOAT_EQ(results.bannerRenderer(side).clothX(), kv::RendererFlagResults::BannerOut[side]);
    }
    const auto frame = [&results]() {
        results.update(1.0f / 60.0f);
        results.render();
    };
    for (int i = 0; i < 2000 && results.phase() < 3; ++i) {
        frame();
    }
    for (int i = 0; i < 40; ++i) {
        frame();
    }
    EXPECT_FLOAT_EQ(results.bannerRenderer(0).clothX(), -9.6f);
    EXPECT_FLOAT_EQ(results.bannerRenderer(1).clothX(), -0.8f);
    for (int i = 0; i < 2000 && results.phase() < 4; ++i) {
        frame();
    }
    for (int i = 0; i < 40; ++i) {
        frame();
    }
    EXPECT_FLOAT_EQ(results.bannerRenderer(0).clothX(), -9.6f);
    EXPECT_FLOAT_EQ(results.bannerRenderer(1).clothX(), 19.5f);
    // The top-left corner rides the slide; the cloth shows the state's
    // banner texture and is drawn.
    const kv::FlagCloth& own = results.bannerRenderer(0).cloth();
    EXPECT_FLOAT_EQ(own.points()[static_cast<size_t>(own.pointIndex(7, 0))].position[0], -9.6f);
    ASSERT_NE(results.bannerTexture(0), nullptr);
    EXPECT_EQ(own.texture(), results.bannerTexture(0));
    EXPECT_GT(own.drawCount(), 0);
    results.exit(true);
    results.unload();
}

// The third tutorial battle won: the deck row with each card's change and the
// trophy tip pointing at the sixth card.
TEST_F(ResultsGoldenFixture, TheDeckRowWithTheTrophyTipMatchesItsGolden)
{
    resultstest::ResultsHomeRig rig;
    ASSERT_TRUE(rig.loaded);
    battletest::ModeMatch battle;
    finishedBattle(battle, 20);
    ASSERT_FALSE(HasFatalFailure());
    kv::StateGameResults results;
    results.load();
    results.enter(false);
    kv::ResultsRewards rewards;
    rewards.hasCardChanges = true;
    rewards.cards = {{0, 3}, {1, -2}, {2, 0}, {3, 1}, {4, 0}, {5, 2}};
    results.setRewards(rewards, -1);
    results.setBattleResult(kv::ResultsScores{2, 1, 0, 0, 0, 0});
    for (int frame = 0; frame < 3000 && results.phase() != kv::StateGameResults::DonePhase; ++frame) {
        results.update(1.0f / 60.0f);
    }
    ASSERT_EQ(results.phase(), kv::StateGameResults::DonePhase);
    for (int frame = 0; frame < 60; ++frame) {
        results.update(1.0f / 60.0f);  // the button settles
    }
    ASSERT_NE(results.tooltip(), 0);
    clearFrame();
    results.render();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/results/golden/results_trophy_tip.png", {3, 0.003}));
    results.exit(true);
    results.unload();
}

// The challenge intro's panel over a cleared screen: subject, text and the
// tinted sub-text, a little above the middle.
TEST_F(ResultsGoldenFixture, TheChallengeIntroPanelMatchesItsGolden)
{
    battletest::ModeMatch battle;
    kv::battleRunner().start(&battle.match);
    battle.match.aiProfile = 40;
    ASSERT_EQ(battle.prepare(2, 11), kv::Match::PREPARE_OK);
    kv::ChallengeIntroPanel& panel = kv::challengeIntroPanel();
    const float tint[4] = {0.3f, 0.75f, 1.0f, 1.0f};
    panel.show(battle.match, 0, "Attack!", "Bring down every tower", "Challenging", tint, 5.0f);
    ASSERT_TRUE(panel.tooltipShown());
    clearFrame();
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    panel.render();
    f::Draw2D::end();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/results/golden/intro_panel.png", {3, 0.003}));
    panel.finish(battle.match);
    EXPECT_FALSE(panel.tooltipShown());
}

}  // namespace
