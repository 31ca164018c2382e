// The application as a player sees it: kv::MainApp on a real GL ES context
// (EGL on llvmpipe, 320 x 180) draws the login screen, the hub stand-in and
// a battle frame with the world, the HUD, the hand and the sling, against
// golden pictures; and the visual side is wired only where graphics exist.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "AppFrameFixture.h"
#include "app/core/MainApp.h"
#include "app/data/ClientScreen.h"
#include "app/fight/FightSling.h"
#include "app/fight/StateProtoFootball.h"
#include "app/results/StateGameResults.h"
#include "app/tutorial/StateGameTutorialBubble.h"
#include "screens/bars/ResourceFlyIn.h"
#include "app/states/StandInStates.h"
#include "app/states/StateRegistry.h"
#include "app/visual/AppVisuals.h"
#include "battle/match/GameEventDbgDropBox.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "battle/runner/HeadlessBattle.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/ui/UINode.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/File.h"
#include "support/ModeBattle.h"
#include "support/app/ResultsHomeRig.h"
#include "app/fight/IngameHud.h"
#include "app/fight/FightNodes.h"
#include "battle/common/BattleStats.h"
#include "battle/match/MatchUnitList.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "support/gfx/GfxTestFixture.h"
#include "support/gfx/GoldenImage.h"
#include "support/gfx/RecordingGl.h"
#include "app/flow/StateGamePreMatch.h"
#include "visual/aim/AimHooks.h"
#include "visual/aim/LaunchPreviews.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "visual/world/AimHooks.h"
#include "visual/aim/SlingController.h"
#include "visual/world/BattleViewState.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/CameraController.h"
#include "visual/shaders/GameShaders.h"
#include "visual/menu/ChestModels.h"
#include "visual/menu/UINodeItemChest.h"

namespace {

constexpr int32_t kAppFrameResultsState = 28;

using apptest::AppFrameFixture;

TEST_F(AppFrameFixture, VisualSideIsWiredOnlyWhereGraphicsExist)
{
    struct Case {
        int32_t graphicsKind;
        bool visual;
    };
    for (const Case& c : {Case{2, false}, Case{0, true}}) {
        SCOPED_TRACE(c.graphicsKind);
        startApp(c.graphicsKind);
        EXPECT_EQ(kv::appVisualsInstalled(), c.visual);
        EXPECT_EQ(&kv::battleRunner() == &kv::visualBattleRunner(), c.visual);
        EXPECT_EQ(&kv::fightSling() == &kv::controllerFightSling(), c.visual);
        EXPECT_EQ(&kv::battleWorldSinks() == &kv::appWorldSinks(), c.visual);
        // The sling's aim previews leave through the game while it draws.
        const kv::AimPreviewSink* sink = &kv::aimPreviewSink();
        const kv::PartnerAimListener* partner = &kv::partnerAimListener();
        if (c.visual) {
            // The built-in opponent's scheduled launch is previewed, and its unit takes the preview over.
            const int32_t window[4] = {18 * 65536, 3 * 65536, 21 * 65536, 2 * 65536};
            kv::aimHooks().scheduleLaunchPreview(0, 1, 4, 1, window);
            ASSERT_NE(kv::findLaunchPreview(1, 4), nullptr);
            kv::GameObject* prototype = kv::prototypeCatalogue().unitPrototype(4);
            ASSERT_NE(prototype, nullptr);
            kv::aimHooks().applyPreviewTo(1, 4, prototype);
            EXPECT_EQ(kv::findLaunchPreview(1, 4) == nullptr, prototype->visual != nullptr);
            kv::clearLaunchPreviews();
        }
        m_app->deinit();
        EXPECT_EQ(&kv::aimPreviewSink() != sink, c.visual);
        EXPECT_EQ(&kv::partnerAimListener() != partner, c.visual);
        // Leaving puts the headless pieces back.
        EXPECT_FALSE(kv::appVisualsInstalled());
        EXPECT_NE(&kv::battleRunner(), &kv::visualBattleRunner());
        EXPECT_NE(&kv::fightSling(), &kv::controllerFightSling());
        kv::HeadlessBattle::releaseData();
        kv::Localization::clear();
    }
}

TEST_F(AppFrameFixture, LoginAndHubAreDrawn)
{
    startApp(0);
    ASSERT_EQ(f::StateMachine::topStateId(), kv::StateIdLogin);
    // Drawn without an update: the login's first update would reach for a
    // server this test does not run.
    m_app->render();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/login.png", {3, 0.003}));
    f::StateMachine::replace(kv::StateIdMain);
    frame();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/hub.png", {3, 0.003}));
}

// Start-up compiles no shader: the first frame builds the few it draws
// with, the frames after it the rest, a few each; by the end of the run
// every shader was built exactly once (so a game shader that does not
// build fails the run even when nothing drew with it).
TEST_F(AppFrameFixture, ShadersAreBuiltWhenFirstDrawnOrInTheFramesAfterTheFirst)
{
    kvtest::RecordingGl recording;
    startApp(0);
    constexpr int32_t kAll = f::ShaderTable::kEngineShaderCount + kv::kGameShaderCount;
    EXPECT_EQ(f::ShaderTable::pendingCount(), kAll);
    EXPECT_EQ(recording.count("glLinkProgram"), 0u);
    m_app->render();
    const int32_t afterFirst = f::ShaderTable::pendingCount();
    EXPECT_LT(afterFirst, kAll);
    EXPECT_GT(afterFirst, kAll - 6) << "the login draws with a few shaders only";
    m_app->render();
    EXPECT_LE(f::ShaderTable::pendingCount(), afterFirst - kv::MainApp::PendingShadersPerFrame);
    m_app->deinit();
    EXPECT_EQ(recording.count("glLinkProgram"), static_cast<size_t>(kAll));
    EXPECT_EQ(kv::failedGameShaderCount(), 0);
}

TEST_F(AppFrameFixture, BattleFrameDrawsWorldHudHandAndSling)
{
    startApp(0);
    kv::StateProtoFootball* screen = startLocalBattle(11);
    runToTick(600);
    ASSERT_NE(kv::battleViewState().world, nullptr);
    // A card picked and pulled back: the real sling holds the aim.
    screen->selectCardSlot(1);
    frame();
    m_app->touchBegan(4, 100, 90, 1.0f);
    m_app->touchMoved(4, 80, 100, -20, 10, 1.0f);
    frame();
    EXPECT_TRUE(kv::slingController().isActive());
    EXPECT_TRUE(kv::fightSling().m_active);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/battle_frame.png", {8, 0.01}));
}

// The units carry their overlays at a fixed tick: a level badge over each
// and, once hurt, a health bar whose fill follows the health; a unit just
// hit flashes.
TEST_F(AppFrameFixture, UnitsCarryHealthBarsAndLevelBadges)
{
    startApp(0);
    startLocalBattle(11);
    runToTick(1500);
    const std::vector<kv::GameObject*>& units = m_battle.match.units->units();
    ASSERT_GE(units.size(), 2u);
    frame();
    for (kv::GameObject* unit : units) {
        unit->health = kv::BattleConfig::getUnitLevelStats(unit->unitType, unit->level).m_health / 3;
    }
    const std::vector<kv::UnitOverlay>& overlays = kv::battleScreen()->hud().drawUnitOverlays(m_battle.match);
    ASSERT_EQ(overlays.size(), units.size());
    for (const kv::UnitOverlay& o : overlays) {
        EXPECT_TRUE(o.bar);
        EXPECT_NEAR(o.fill, 1.0f / 3.0f, 0.01f);
        EXPECT_GT(o.flash, 0.0f) << "just hit";
    }
    m_app->render();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/battle_overlays.png", {8, 0.01}));
}

TEST_F(AppFrameFixture, LaunchThroughTheRealSlingDropsTheControllersWindow)
{
    startApp(0);
    kv::StateProtoFootball* screen = startLocalBattle(5);
    runToTick(400);
    kv::Match& m = m_battle.match;
    const int32_t local = m.localPlayer;
    // Enough mana for any card: the launch leaves at once.
    m.players[local].mana = 10 * kv::MatchPlayer::unitManaCost(m.players[local].deck.hand[0]);
    screen->selectCardSlot(0);
    const int32_t unit = m.players[local].deck.hand[0];
    frame(false);
    m_app->touchBegan(4, 100, 90, 1.0f);
    m_app->touchMoved(4, 80, 100, -20, 10, 1.0f);
    const int32_t eventsBefore = static_cast<int32_t>(m.events.size());
    m_app->touchEnded(4, 60, 110);
    EXPECT_FALSE(kv::slingController().isActive());
    EXPECT_FALSE(kv::fightSling().m_active);
    // The drop carries the window the controller clamped at the lift, and
    // its preview flies until the unit lands.
    ASSERT_EQ(static_cast<int32_t>(m.events.size()), eventsBefore + 1);
    const auto* drop = dynamic_cast<const kv::GameEventDbgDropBox*>(m.events.pending().back());
    ASSERT_NE(drop, nullptr);
    const kv::AimWindow& window = kv::slingController().fixedDrag();
    EXPECT_EQ(drop->unitType, unit);
    EXPECT_EQ(drop->player, local);
    EXPECT_EQ(drop->window.anchorX, window.anchorX);
    EXPECT_EQ(drop->window.anchorY, window.anchorY);
    EXPECT_EQ(drop->window.dragX, window.dragX);
    EXPECT_EQ(drop->window.dragY, window.dragY);
    EXPECT_NE(window.anchorX, window.dragX) << "a pull, not a tap";
    EXPECT_NE(kv::findLaunchPreview(local, unit), nullptr);
}

// Input reaches only the top state: while the pre-match overlay covers the
// battle screen (the battle already running under it), a card tap and a
// drag on the field play nothing; once it has gone the same gesture plays.
TEST_F(AppFrameFixture, InputUnderThePreMatchOverlayIsNotPlayed)
{
    startApp(0);
    kv::Match& m = m_battle.match;
    kv::StateProtoFootball* screen = startLocalBattle(5);
    f::StateMachine::push(kv::StateGamePreMatch::Id, 1);
    for (int i = 0; i < 400 && m.tick < 250; ++i) {
        frame(false);
    }
    ASSERT_EQ(f::StateMachine::topStateId(), kv::StateGamePreMatch::Id);
    ASSERT_EQ(m.state, kv::Match::RUNNING);
    const int32_t local = m.localPlayer;
    m.players[local].mana = 10 * kv::MatchPlayer::unitManaCost(m.players[local].deck.hand[0]);
    const auto gesture = [&] {
        const int32_t manaBefore = m.players[local].mana;
        const size_t eventsBefore = m.events.size();
        // The hand's first slot, then a pull on the field.
        m_app->touchBegan(3, 276, 62, 1.0f);
        m_app->touchEnded(3, 276, 62);
        m_app->touchBegan(4, 100, 90, 1.0f);
        m_app->touchMoved(4, 80, 100, -20, 10, 1.0f);
        m_app->touchEnded(4, 60, 110);
        return m.players[local].mana != manaBefore || m.events.size() != eventsBefore;
    };
    EXPECT_FALSE(gesture());
    EXPECT_EQ(screen->selectedSlot(), -1);
    for (int i = 0; i < 400 && f::StateMachine::topStateId() != kv::StateProtoFootball::Id; ++i) {
        frame(false);
    }
    ASSERT_EQ(f::StateMachine::topStateId(), kv::StateProtoFootball::Id);
    // The hand has slid in.
    for (int i = 0; i < 90; ++i) {
        frame(false);
    }
    m.players[local].mana = 10 * kv::MatchPlayer::unitManaCost(m.players[local].deck.hand[0]);
    EXPECT_TRUE(gesture());
}

TEST_F(AppFrameFixture, BattleEndPushesResultsOnceOverTheBattleScreen)
{
    startApp(0);
    startLocalBattle(5);
    runToTick(300);
    const int32_t before = f::StateMachine::stackCount();
    // The end reaches the results through the world's listener and the
    // application's sinks.
    m_battle.match.endMatch();
    frame();
    ASSERT_EQ(f::StateMachine::stackCount(), before + 1);
    EXPECT_EQ(f::StateMachine::topStateId(), kAppFrameResultsState);
    // An overlay: the battle screen below stays drawn.
    EXPECT_EQ(f::StateMachine::stackFlag(before), 1);
    EXPECT_EQ(f::StateMachine::stackId(before - 1), kv::StateProtoFootball::Id);
    // A full state that brings the finished battle back reports it again:
    // the results stay on the stack once, the summary is kept.
    kv::BattleWorldSinks::BattleResult result;
    result.ownScore = 2;
    kv::appWorldSinks().pushResults(&result);
    EXPECT_EQ(f::StateMachine::stackCount(), before + 1);
    EXPECT_TRUE(kv::appWorldSinks().hasLocalResult());
    EXPECT_EQ(kv::appWorldSinks().localResult().ownScore, 2);
    // The end hands the results their rewards (none known yet) and the
    // local battle's crowns: the reveal runs to the button that leads home.
    kv::StateGameResults* results = kv::resultsState();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->hasRewards());
    EXPECT_TRUE(results->hasScores());
    for (int i = 0; i < 60 * 30 && results->phase() != kv::StateGameResults::DonePhase; ++i)
        frame(false);
    ASSERT_EQ(results->phase(), kv::StateGameResults::DonePhase) << "stuck in phase " << results->phase();
    frame();
    const f::UINode* base = results->node("OK_BASE");
    const f::UINode* squad = results->node("OK_SQUAD");
    ASSERT_TRUE(base != nullptr && squad != nullptr);
    const int shown = ((base->flags & f::UINode::Hidden) == 0 ? 1 : 0) + ((squad->flags & f::UINode::Hidden) == 0 ? 1 : 0);
    EXPECT_EQ(shown, 1) << "one button shows";
}

// A won battle against the first built-in opponent, the player's home
// behind it: the world's end hands the results the battle's rewards (its
// gold, its chest, the trophies spread over the deck) and they show them.
TEST_F(AppFrameFixture, AWonLocalBattleShowsItsGoldChestAndCardTrophies)
{
    startApp(0);
    resultstest::ResultsHomeRig rig;
    ASSERT_TRUE(rig.loaded);
    startLocalBattle(5, 1);
    for (int i = 0; i < 30; ++i)
        frame(false);
    kv::IngameHud::ownCrowns = 2;
    kv::IngameHud::opponentCrowns = 0;
    m_battle.match.teams[m_battle.match.localPlayer & 1].score = 2;
    m_battle.match.endMatch();
    frame();
    kv::StateGameResults* results = kv::resultsState();
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(f::StateMachine::topStateId(), kAppFrameResultsState);
    EXPECT_EQ(results->rewards().gold, 5);
    EXPECT_EQ(results->chestType(), 0);
    ASSERT_TRUE(results->rewards().hasCardChanges);
    int32_t spread = 0;
    for (const kv::ResultsCardChange& card : results->rewards().cards)
        spread += card.change;
    EXPECT_EQ(spread, 27) << "the first opponent's trophies over the deck";
    // The banners show the trophy exchange and the gain flies in.
    EXPECT_EQ(results->scores().ownChange, 27);
    EXPECT_EQ(results->scores().otherChange, -10);
    EXPECT_GT(results->scores().score, 0);
    EXPECT_EQ(kv::resourceFlyIn().pendingTotal(3), 27);
    EXPECT_TRUE(results->refusedRewards().empty());
    // Drawn once the chest is in: the deck row's phase that follows opens
    // the tutorial's closing hint over the results.
    for (int i = 0; i < 60 * 30 && results->phase() < 6; ++i)
        frame(i % 8 == 0);
    ASSERT_EQ(results->phaseTrail(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(kv::fightui::textOf(kv::fightui::find(results->node("GOLDNODE"), "TEXT")), "+5");
    EXPECT_FALSE(kv::fightui::hidden(kv::fightui::find(results->node("CHESTNODE"), "CHEST")));
    // The won chest turns in 3-D in "CHEST", from the chest table the
    // results built.
    ASSERT_NE(results->chestWidget(), nullptr);
    EXPECT_EQ(results->chestWidget()->getParent(), kv::fightui::find(results->node("CHESTNODE"), "CHEST"));
    EXPECT_EQ(results->chestWidget()->chestType(), 0);
    EXPECT_NE(kv::ChestModels::row(0), nullptr);
    // The hint slides in and shows its text.
    const auto hintUp = [] {
        return f::StateMachine::findInStack(kv::StateGameTutorialBubble::Id) >= 0 &&
               kv::StateGameTutorialBubble::getHint().frames >= kv::StateGameTutorialBubble::TextFrame + 15;
    };
    for (int i = 0; i < 90 && !hintUp(); ++i)
        frame(false);
    ASSERT_TRUE(hintUp());
    frame();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/results_rewards.png", {8, 0.01}));
}

// Windows of other shapes than the phone's 16:9: the battle camera frames
// the field for the drawable. A square window sees it from further back, a
// wide one sees more of the sides; the playing field stays whole in the
// picture, also when the window changes its shape during the battle. Drawn
// in the lower left of the 320 x 180 context, as a window of that size
// would be.
struct WindowShape {
    int32_t width;
    int32_t height;
    // The battle tick at which the window takes this shape (0: before).
    int32_t atTick;
    const char* golden;
};

class AppFrameShapeTest : public AppFrameFixture, public ::testing::WithParamInterface<WindowShape> {};

TEST_P(AppFrameShapeTest, BattleFieldIsFramedForTheWindowsShape)
{
    const WindowShape& shape = GetParam();
    startApp(0);
    // What the shell hands over when it lays the window out.
    const auto layOut = [&] {
        ASSERT_TRUE(kv::updateScreenMetrics(shape.width, shape.height));
        f::gl().Viewport(0, 0, shape.width, shape.height);
    };
    if (shape.atTick == 0) {
        layOut();
    }
    startLocalBattle(11);
    if (shape.atTick > 0) {
        runToTick(shape.atTick);
        layOut();
    }
    runToTick(600);
    // Both ends of the playing field (x +-18 on the ground) lie inside the
    // picture.
    kv::getBattleWorld()->applyCameraView();
    const f::Matrix4 clip = f::g_camera.projection * f::g_camera.view;
    for (const float x : {-18.0f, 18.0f}) {
        const f::Vector4 p = f::transformPoint(clip, f::Vector4{x, 0.0f, 0.0f, 1.0f});
        ASSERT_GT(p.w, 0.0f);
        EXPECT_LT(std::fabs(p.x / p.w), 0.98f) << "field end at x " << x;
        EXPECT_LT(std::fabs(p.y / p.w), 0.98f) << "field end at x " << x;
    }
    frame();
    f::gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_TRUE(kvtest::matchesGolden(context().readPixels(shape.width, shape.height),
                                      std::string("app/visual/golden/") + shape.golden + ".png", {8, 0.01}));
}

INSTANTIATE_TEST_SUITE_P(Windows, AppFrameShapeTest,
                         ::testing::Values(WindowShape{180, 180, 0, "battle_square"},
                                           WindowShape{320, 120, 300, "battle_wide"}),
                         [](const ::testing::TestParamInfo<WindowShape>& info) { return std::string(info.param.golden); });

}  // namespace
