// The battle screen's unit overlays as the player sees them on a real GL ES
// context: the unit waiting in the sling and a launch on its way carry the
// unit's name and level badge over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../visual/AppFrameFixture.h"
#include "app/fight/IngameHud.h"
#include "app/fight/StateProtoFootball.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/ParticlePool.h"
#include "engine/particles/ParticleManager.h"
#include "platform/device/DeviceProfile.h"
#include "visual/world/BattleWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/localisation/Localization.h"
#include "support/app/ObjectivePanelMode.h"
#include "support/gfx/GoldenImage.h"
#include "app/results/StateGameResults.h"
#include "engine/ui/state/StateMachine.h"
#include "visual/aim/AimHooks.h"
#include "visual/aim/LaunchPreviews.h"
#include "visual/aim/SlingController.h"

namespace {

using apptest::AppFrameFixture;

std::vector<kv::UnitOverlay> previewsOf(const std::vector<kv::UnitOverlay>& overlays)
{
    std::vector<kv::UnitOverlay> out;
    std::copy_if(overlays.begin(), overlays.end(), std::back_inserter(out),
                 [](const kv::UnitOverlay& o) { return o.preview; });
    return out;
}

std::string unitName(int32_t unitType)
{
    return kv::Localization::getText(kv::BattleConfig::getUnit(unitType).m_name.c_str());
}

TEST_F(AppFrameFixture, TheUnitInTheSlingAndItsLaunchShowTheirNameAndLevel)
{
    startApp(0);
    kv::StateProtoFootball* screen = startLocalBattle(11);
    runToTick(600);
    kv::Match& m = m_battle.match;
    const int32_t local = m.localPlayer;
    const int32_t unit = m.players[local].deck.hand[1];
    screen->selectCardSlot(1);
    frame();
    ASSERT_NE(kv::slingController().selectedUnit(), nullptr);
    std::vector<kv::UnitOverlay> held = previewsOf(screen->hud().drawUnitOverlays(m));
    ASSERT_EQ(held.size(), 1u) << "the unit in the sling";
    EXPECT_EQ(held[0].name, unitName(unit));
    EXPECT_FALSE(held[0].name.empty());
    EXPECT_FALSE(held[0].bar) << "a preview shows its badge only";
    EXPECT_EQ(held[0].badgeFrame, 435);
    EXPECT_EQ(held[0].digitFrame, kv::hudLevelDigitFrame(m.players[local].getCardLevel(unit)));
    m_app->render();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/fight/golden/battle_sling_name.png", {8, 0.01}));

    // Slung: the launch's ghost carries the name while it flies.
    m.players[local].mana = 10 * kv::MatchPlayer::unitManaCost(unit);
    m_app->touchBegan(4, 100, 90, 1.0f);
    m_app->touchMoved(4, 80, 100, -20, 10, 1.0f);
    m_app->touchEnded(4, 60, 110);
    const kv::LaunchPreview* launch = kv::findLaunchPreview(local, unit);
    ASSERT_NE(launch, nullptr);
    frame();
    const std::vector<kv::UnitOverlay> flying = previewsOf(screen->hud().drawUnitOverlays(m));
    ASSERT_FALSE(flying.empty());
    EXPECT_EQ(flying[0].name, unitName(unit));
    EXPECT_EQ(flying[0].digitFrame, kv::hudLevelDigitFrame(launch->level));
}

// Counts what the sling draws and passes it on to the game's own painter,
// which it stands in for while it lives.
struct CountingAimPainter : kv::AimPainter {
    CountingAimPainter() : inner(kv::aimPainter()) { kv::setAimPainter(this); }
    ~CountingAimPainter() override { kv::setAimPainter(&inner); }
    CountingAimPainter(const CountingAimPainter&) = delete;
    CountingAimPainter& operator=(const CountingAimPainter&) = delete;
    void drawBand(int32_t player, const kv::SlingPose& pose, float depth, int32_t mode, int32_t texture,
                  float tint) override
    {
        ++drawn;
        inner.drawBand(player, pose, depth, mode, texture, tint);
    }
    void drawUnit(int32_t side, int32_t unitType, const float position[3], const float velocity[2],
                  float angle) override
    {
        ++drawn;
        inner.drawUnit(side, unitType, position, velocity, angle);
    }
    void drawRibbon(const float* points, int32_t count, float width, bool fadeTail, const float colour[4]) override
    {
        ++drawn;
        inner.drawRibbon(points, count, width, fadeTail, colour);
    }
    void frameSize(int32_t frame, float out[2]) override { inner.frameSize(frame, out); }
    void drawMarker(int32_t frame, const float position[3], const float size[2], float angle,
                    const float colour[4]) override
    {
        ++drawn;
        inner.drawMarker(frame, position, size, angle, colour);
    }
    void drawDecal(int32_t frame, const float position[3], const float size[2], const float colour[4]) override
    {
        ++drawn;
        inner.drawDecal(frame, position, size, colour);
    }
    kv::AimPainter& inner;
    int drawn = 0;
};

// A battle that ends while the player pulls the sling and the opponent's
// launch is still on its way: once the results are up, nothing of the aim
// is drawn behind them (bands, the unit in the pouch, its path and rings,
// the ghost), and the ghost's launch is forgotten.
TEST_F(AppFrameFixture, NothingOfTheAimShowsBehindTheResults)
{
    startApp(0);
    startLocalBattle(11);
    runToTick(600);
    kv::Match& m = m_battle.match;
    const int32_t local = m.localPlayer;
    const int32_t unit = m.players[local].deck.hand[1];
    CountingAimPainter painter;
    kv::battleScreen()->selectCardSlot(1);
    m.players[local].mana = 10 * kv::MatchPlayer::unitManaCost(unit);
    m_app->touchBegan(4, 100, 90, 1.0f);
    m_app->touchMoved(4, 80, 100, -20, 10, 1.0f);
    const int32_t other = local ^ 1;
    const int32_t ghost = m.players[other].deck.hand[0];
    const int32_t window[4] = {-18 * 65536, 2 * 65536, -20 * 65536, 0};
    EXPECT_TRUE(kv::addScheduledLaunchPreview(m.tick + 120, other, ghost, 1, window));
    frame();
    EXPECT_GT(painter.drawn, 0) << "the pulled sling is drawn while the battle runs";
    m.endMatch();
    for (int i = 0; i < 300 && f::StateMachine::topStateId() != kv::StateGameResults::Id; ++i) {
        frame();
    }
    ASSERT_EQ(f::StateMachine::topStateId(), kv::StateGameResults::Id);
    painter.drawn = 0;
    frames(60);
    EXPECT_EQ(painter.drawn, 0);
    EXPECT_EQ(kv::findLaunchPreview(other, ghost), nullptr);
    m_app->touchEnded(4, 80, 100);
}

// The objective panel half full (its gradient cut at the fill) and the
// full mana bar with its glow, as drawn in the game's frame.
TEST_F(AppFrameFixture, TheObjectivePanelAndTheFullManaBarAreDrawn)
{
    startApp(0);
    kv::StateProtoFootball* screen = startLocalBattle(11);
    kv::Match& m = m_battle.match;
    const apptest::ObjectivePanelMode panelMode(m, *screen);
    runToTick(600);
    m.meterThreshold = 100000;
    m.meterProgress = 50000;
    m.players[m.localPlayer].mana = 10 * kv::MatchPlayer::manaSlot();
    for (int i = 0; i < 40; ++i) {
        frame(false);
        m.meterProgress = 50000;
        m.players[m.localPlayer].mana = 10 * kv::MatchPlayer::manaSlot();
    }
    frame();
    EXPECT_FLOAT_EQ(screen->eventFraction(), 0.5f);
    EXPECT_GT(screen->glowPhase(), 0.0f);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/fight/golden/battle_objective_panel.png", {8, 0.01}));
}

// The device's performance class sizes the battle's particle pools: a slow
// device's are a quarter, a middle one's three quarters of the full size.
TEST_F(AppFrameFixture, TheBattlesParticlePoolsFollowTheDevicesPerformanceClass)
{
    const int saved = f::DeviceProfile::performanceTier;
    int32_t capacity[3] = {0, 0, 0};
    for (int tier : {2, 1, 0}) {
        f::DeviceProfile::performanceTier = tier;
        startApp(0);
        startLocalBattle(11);
        ASSERT_NE(kv::battleParticles(), nullptr);
        ASSERT_NE(kv::battleParticles()->pool(0), nullptr);
        capacity[tier] = kv::battleParticles()->pool(0)->capacity();
        m_app->deinit();
        m_app.reset();
        kv::battleRunner().stop();
    }
    f::DeviceProfile::performanceTier = saved;
    f::ParticlePool::setDefaultDeviceClass(saved);
    EXPECT_EQ(capacity[2], 512);
    EXPECT_EQ(capacity[1], 384);
    EXPECT_EQ(capacity[0], 128);
}

}  // namespace
