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
#include "support/ModeBattle.h"
#include "support/gfx/GfxTestFixture.h"
#include "support/app/ResultsHomeRig.h"
#include "support/gfx/GoldenImage.h"

namespace {

class ResultsGoldenFixture : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0);
        ASSERT_EQ(f::ResourcePack::open("live.bin", 4), 0);
        std::string error;
        ASSERT_TRUE(kv::HeadlessBattle::loadData(error)) << error;
        ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", nullptr, 4));
        startGraphics(0, true);
        f::Draw2D::init();
        // 320 x 180 pixels showing the screen's 1364 x 767 UI units.
        f::setScreenSize(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, kUiScale);
        f::g_gfxState->disableScissor();
        f::installMainFontLoader();
        f::mainFont().iconRenderer = nullptr;
        ASSERT_TRUE(f::mainFont().load("/font/default_efigs.png", "/gen/font/default_efigs.fm", 1, 2, 6));
        f::Ui::initDefs();
        f::Ui::useTextureCacheForDefs();
        ASSERT_TRUE(f::Ui::loadDefs("/ui/uiDefs.txt", &f::mainFont()));
    }
    void TearDown() override
    {
        kv::battleRunner().stop();
        f::Ui::freeDefs();
        f::mainFont().unload();
        f::Draw2D::shutdown();
        f::GfxCache::clearAll();
        kv::Localization::clear();
        kv::HeadlessBattle::releaseData();
        kv::BattleConfig::resetDefaults();
        for (int slot : {4, 1, 0}) {
            f::ResourcePack::close(slot);
        }
        f::File::setBundleDirectory(nullptr);
        f::UINode::modalLayer = f::UINode::capturedNode = f::UINode::lastTouchedNode = nullptr;
        kvtest::GfxTest::TearDown();
    }
    static constexpr float kUiScale = 767.0f / 180.0f;
};

TEST_F(ResultsGoldenFixture, TheScreenAfterTheCrownsMatchesItsGolden)
{
    battletest::ModeMatch battle;
    kv::battleRunner().start(&battle.match);
    battle.match.aiProfile = 40;
    ASSERT_EQ(battle.prepare(2, 11), kv::Match::PREPARE_OK);
    battle.match.state = kv::Match::FINISHED;
    kv::StateGameResults results;
    results.load();
    results.enter(false);
    kv::ResultsRewards rewards;
    rewards.gold = 20;
    results.setRewards(rewards, 0);
    kv::ResultsScores scores;
    scores.ownCrowns = 2;
    scores.opponentCrowns = 1;
    results.setBattleResult(scores);
    for (int frame = 0; frame < 2000 && results.phase() < 3; ++frame) {
        results.update(1.0f / 60.0f);
    }
    ASSERT_EQ(results.phase(), 3);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(results.crownShown(i), i < 2 || i == 3) << i;
    }
    f::gl().ClearColor(0.2f, 0.35f, 0.25f, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    results.render();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/results/golden/results_crowns.png", {3, 0.003}));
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
    kv::battleRunner().start(&battle.match);
    battle.match.aiProfile = 20;
    ASSERT_EQ(battle.prepare(2, 11), kv::Match::PREPARE_OK);
    battle.match.state = kv::Match::FINISHED;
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
    ASSERT_TRUE(results.tooltip().isOpen());
    f::gl().ClearColor(0.2f, 0.35f, 0.25f, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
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
    f::gl().ClearColor(0.2f, 0.35f, 0.25f, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    panel.render();
    f::Draw2D::end();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/results/golden/intro_panel.png", {3, 0.003}));
    panel.finish(battle.match);
    EXPECT_FALSE(panel.tooltipShown());
}

}  // namespace
