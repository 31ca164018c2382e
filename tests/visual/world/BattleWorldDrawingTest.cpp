#include <algorithm>
#include <vector>

#include "battle/ai/AiPlayer.h"
#include "battle/ai/AiPlayerFactory.h"
#include "battle/match/Match.h"
#include "battle/world/GameWorld.h"
#include "engine/gfx/TextureOffscreen.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "support/HeadlessDataFixture.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/shaders/GameShaders.h"
#include "visual/world/BattleViewState.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/CameraController.h"
#include "visual/world/RecordingWorldSinks.h"
#include "visual/world/Rewards.h"
#include "visual/world/VisualWorld.h"

namespace {

// The runner on a real GL context (llvmpipe, 320 x 180): the world's view
// goes into the engine camera and the shadow map is drawn every frame.
class BattleWorldDrawingTest : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        startGraphics(0, true);
        ASSERT_EQ(kv::createGameShaders(), 0);
        kv::initModelGraphics();
        headlessdata::load();
        kv::setBattleWorldSinks(&sinks);
        kv::setNextBattleMode(2);
        kv::setLocalPlayerIndex(1);
        kv::setBattleViewport(320.0f, 180.0f);
    }
    void TearDown() override
    {
        kv::stopBattle();
        kv::setBattleWorldSinks(nullptr);
        kv::setNextBattleMode(0);
        kv::setLocalPlayerIndex(0);
        kv::setBattleViewport(568.0f, 320.0f);
        headlessdata::release();
        kv::shutdownModelGraphics();
        kvtest::GfxTest::TearDown();
    }
    worldtest::RecordingWorldSinks sinks;
};

TEST_F(BattleWorldDrawingTest, DrawnFramesThenStepsToTheEnd)
{
    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    kv::Match& match = *kv::getBattleMatch();
    match.setOptions(2, 5, 2, -1, 0, -1);
    const kv::Match::PlayerLevelRecord records[2] = {{1, nullptr}, {1, nullptr}};
    match.setPlayerLevels(records, 2);
    const int32_t decks[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    match.setDecks(decks, 2);
    ASSERT_EQ(match.prepareLevel(kv::BattleConfig::getCountDownSeconds() * 60), kv::Match::PREPARE_OK);
    match.aiPlaysAll = true;
    for (int i = 0; i < 2; ++i) {
        delete match.aiPlayers[i];
        match.aiPlayers[i] = kv::createAiPlayer(match, i, 0, 0, 0, 40u + static_cast<uint32_t>(i), -1);
    }
    kv::VisualWorld& visual = kv::battleVisualWorld();
    ASSERT_NE(visual.shadow().target, nullptr);
    const float light[3] = {0.3f, -0.5f, -0.8f};
    int32_t drawnCasters = 0;
    for (int frame = 0; frame < 2400; ++frame) {
        kv::updateBattle(1.0f / 60.0f);
        kv::GameWorld* world = kv::getBattleWorld();
        kv::renderBattleFrame();
        visual.renderShadowPass(*world, world->objects(), light, 45.0f, 320.0f / 180.0f,
                                kv::battleViewState().mirrored);
        drawnCasters = std::max(drawnCasters, visual.lastShadowCasters());
        if (frame == 1000) {
            const float from[3] = {0.0f, 0.0f, 0.0f};
            const float to[3] = {0.0f, 10.0f, 0.0f};
            kv::setRewardFlightSink(&kv::particleRewardFlight());
            kv::spawnFlyingReward(from, to, kv::REWARD_GEMS, 5, 1.0f);
            kv::setRewardFlightSink(nullptr);
        }
        kv::drawRewardPools(false);
        kv::drawScreenFlash();
    }
    EXPECT_GT(drawnCasters, 0);
    EXPECT_NE(visual.shadow().target->flags & f::TextureOffscreen::kRendered, 0);
    const f::ImageBuffer shadow = visual.shadow().target->readPixels();
    ASSERT_EQ(shadow.width, kv::ShadowTarget::WIDTH);
    size_t marked = 0;
    for (size_t i = 0; i + 3 < shadow.pixels.size(); i += 4) {
        marked += shadow.pixels[i + 1] < 250 ? 1 : 0;  // the casters' depth darkens green and blue
    }
    EXPECT_GT(marked, 0u);
    // The mirrored side's view: the light's first row is flipped.
    EXPECT_TRUE(kv::battleViewState().mirrored);
    EXPECT_EQ(kv::battleViewState().cullFront, 2);

    int32_t frames = 0;
    while (kv::getBattleMatch()->state != kv::Match::FINISHED && frames < 200000) {
        kv::updateBattle(1.0f / 60.0f);
        ++frames;
    }
    const std::vector<kv::BattleWorldSinks::Stage> expected = {
        kv::BattleWorldSinks::WORLD_CREATED, kv::BattleWorldSinks::LEVEL_LOADED, kv::BattleWorldSinks::BATTLE_READY,
        kv::BattleWorldSinks::BATTLE_ENDED};
    EXPECT_EQ(sinks.stages, expected);
    EXPECT_EQ(sinks.resultsPushed, 1);
    kv::stopBattle();
    EXPECT_EQ(visual.shadow().target, nullptr);
}

}  // namespace
