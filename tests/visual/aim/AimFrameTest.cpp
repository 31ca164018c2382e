// One frame of an active aim in the sample battle, drawn on llvmpipe with
// the engine's ribbons: the path with its landing marker and the bands.

#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "support/ModeBattle.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/aim/CardTimer.h"
#include "visual/aim/GlAimPainter.h"
#include "visual/aim/LaunchPreviews.h"
#include "visual/aim/SlingController.h"
#include "visual/world/BattleViewState.h"

#include <gtest/gtest.h>

namespace {

class AimFrame : public kvtest::GfxTest {
protected:
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }
    void TearDown() override
    {
        kv::setAimPainter(nullptr);
        kv::clearLaunchPreviews();
        kv::battleViewState() = kv::BattleViewState();
        GfxTest::TearDown();
    }
};

TEST_F(AimFrame, ActiveAimWithRibbonAndMarkers)
{
    startGraphics(0, true);
    battletest::ModeMatch battle;
    ASSERT_EQ(battle.prepare(2, 5), kv::Match::PREPARE_OK);
    battle.play(battle.match.countdownEndTick + 10, false);
    kv::battleViewState().world = battle.match.world;
    kv::battleViewState().localPlayerIndex = 0;

    kv::SlingController sling;
    sling.onBattleStart();
    sling.selectCard(kv::prototypeCatalogue().unitPrototype(0), 1);
    float p[3];
    sling.getLaunchPoint(0, p);
    ASSERT_TRUE(sling.beginAim(p[0], p[1]));
    sling.drag(p[0] - 1.0f, p[1] + 0.6f, 0);
    sling.endDrag(p[0] - 2.4f, p[1] + 1.8f, 0);
    const int32_t aim[4] = {18 * 65536, 3 * 65536, 20 * 65536, 4 * 65536};
    ASSERT_TRUE(kv::updateLaunchPreview(1, 4, 0, battle.match.tick - 20, aim, 1));

    f::setPerspectiveProjection(40.0f, float(kvtest::HeadlessGl::kWidth) / kvtest::HeadlessGl::kHeight, 1.0f,
                                200.0f);
    f::setViewLookAt(f::Vector3{-2.0f, 0.0f, 40.0f}, f::Vector3{-2.0f, 0.0f, 0.0f}, f::Vector3{0.0f, 1.0f, 0.0f});
    f::gl().ClearColor(0.2f, 0.25f, 0.3f, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        kv::GlAimPainter painter;
        kv::setAimPainter(&painter);
        kv::drawLaunchPreviews();
        sling.drawAim(2);
        kv::setAimPainter(nullptr);
    }
    // On the bare ground: the ground ring marks the landing.
    EXPECT_GE(sling.path().rows[0].landingIndex, 0);
    EXPECT_EQ(sling.path().flags, 0x03u);
    const f::ImageBuffer image = readScreen();
    EXPECT_TRUE(kvtest::matchesGolden(image, "visual/aim/golden/aim_frame.png", {3, 0.002}));
    sling.onBattleStop();
    battle.match.stop();
}

}  // namespace
