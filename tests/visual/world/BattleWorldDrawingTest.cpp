/*
 * Runs battles on a real GL context and checks that drawing works and leaves the battle alone. The
 * first fixture brings up graphics, recording sinks and a mirrored view; the second adds the
 * world's textures. One test draws 2400 frames with an explicit shadow pass and then steps to the
 * end. The other compares two images with goldens and the checksum of each step with a headless
 * run of the same seed. Battles must stop before the graphics they draw with are taken down.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/ai/AiPlayer.h"
#include "battle/ai/AiPlayerFactory.h"
#include "battle/match/Match.h"
#include "battle/runner/HeadlessBattle.h"
#include "battle/objects/GameObject.h"
#include "battle/world/ActiveWorld.h"
#include "battle/world/GameWorld.h"
#include "engine/gfx/GlApi.h"
#include "foundation/resources/ResourcePack.h"
#include "support/gfx/GoldenImage.h"
#include "visual/render/BodyQueues.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/WorldRender.h"
#include "visual/resources/UnitResources.h"
#include "visual/world/Banner.h"
#include "visual/world/WorldPasses.h"
#include "engine/gfx/TextureOffscreen.h"
#include "support/HeadlessDataFixture.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/shaders/GameShaders.h"
#include "visual/world/BattleViewState.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/CameraController.h"
#include "visual/world/DrawnWorldGraphics.h"
#include "visual/world/RecordingWorldSinks.h"
#include "visual/world/Rewards.h"
#include "visual/world/VisualWorld.h"

namespace {

// The runner on a real GL context (llvmpipe, 320 x 180): the world's view
// goes into the engine camera and the shadow map is drawn every frame.
class BattleWorldDrawingTest : public kvtest::GfxTest {
protected:
    // The GL context comes first, as the world graphics are built on it. Local index 1 gives the
    // mirrored view that the first test checks at its end.
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        startGraphics(0, true);
        worldtest::startWorldGraphics();
        kv::setBattleWorldSinks(&sinks);
        kv::setNextBattleMode(2);
        kv::setLocalPlayerIndex(1);
        kv::setBattleViewport(320.0f, 180.0f);
    }
    // The battle goes first, while the GL context that its shadow target belongs to still exists.
    // The sinks, mode, index and viewport are process-wide and return to their usual values.
    void TearDown() override
    {
        kv::stopBattle();
        kv::setBattleWorldSinks(nullptr);
        kv::setNextBattleMode(0);
        kv::setLocalPlayerIndex(0);
        kv::setBattleViewport(568.0f, 320.0f);
        worldtest::stopWorldGraphics();
        kvtest::GfxTest::TearDown();
    }
    worldtest::RecordingWorldSinks sinks;
};

TEST_F(BattleWorldDrawingTest, DrawnFramesThenStepsToTheEnd)
{
    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    kv::Match& match = *kv::getBattleMatch();
    ASSERT_EQ(worldtest::prepareSampleBattle(match), kv::Match::PREPARE_OK);
    match.aiPlaysAll = true;
    for (int i = 0; i < 2; ++i) {
        // The match holds raw pointers, so the prepared player is deleted before its slot is
        // filled again.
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
        // Drawn explicitly on top of the frame's own passes, with a fixed light, so the shadow map
        // is filled whatever the level holds.
        visual.renderShadowPass(*world, world->objects(), light, 45.0f, 320.0f / 180.0f,
                                kv::battleViewState().mirrored);
        // The largest count over the run is kept, since a single frame may have no casters in
        // view.
        drawnCasters = std::max(drawnCasters, visual.lastShadowCasters());
        // One reward is thrown midway so that the pool drawing below has something to draw; the
        // sink is set only around the spawn.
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
    // Four bytes make a pixel and i + 1 is its green byte. The limit of 250 leaves a little room
    // below full white before a pixel counts as marked.
    for (size_t i = 0; i + 3 < shadow.pixels.size(); i += 4) {
        marked += shadow.pixels[i + 1] < 250 ? 1 : 0;  // the casters' depth darkens green and blue
    }
    EXPECT_GT(marked, 0u);
    // The mirrored side's view: the light's first row is flipped.
    EXPECT_TRUE(kv::battleViewState().mirrored);
    // Mirroring turns the winding of the triangles round, so the front cull value is 2 here
    // instead of 1.
    EXPECT_EQ(kv::battleViewState().cullFront, 2);

    int32_t frames = 0;
    // From here on the battle is only stepped, which shows that it reaches its end without being
    // drawn. The frame limit keeps a stuck battle from hanging the test.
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
    // The reference taken at the start is still usable; only the target behind it is gone.
    EXPECT_EQ(visual.shadow().target, nullptr);
}

// The world as the battle screen draws it: the runner's own camera, its
// shadow, banner and travelling-effect passes, the packs the game opens.
class BattleWorldFrameTest : public BattleWorldDrawingTest {
protected:
    void SetUp() override
    {
        BattleWorldDrawingTest::SetUp();
        worldtest::startWorldTextures();
    }
    // The battle is stopped before its textures go. The base class stops it once more, which does
    // nothing by then.
    void TearDown() override
    {
        kv::stopBattle();
        worldtest::stopWorldTextures();
        BattleWorldDrawingTest::TearDown();
    }
};

struct FrameChecksums {
    std::vector<uint32_t> sums;
};

// Runs once per fixed step, not per drawn frame, so an entry's index is its step. It keeps adding
// entries after the battle has finished.
void recordFrameChecksum(int32_t, void* context)
{
    static_cast<FrameChecksums*>(context)->sums.push_back(kv::getBattleMatch()->getChecksum());
}

TEST_F(BattleWorldFrameTest, DrawnWorldKeepsTheReferenceChecksumsAndMatchesItsGolden)
{
    kv::HeadlessBattleOptions options;
    options.seed = 7;
    std::vector<uint32_t> reference;
    ASSERT_EQ(kv::HeadlessBattle::run(options, &reference).prepareResult, kv::Match::PREPARE_OK);

    kv::setLocalPlayerIndex(0);
    FrameChecksums trail;
    // Set before the world starts, so the trail begins with the first step and lines up with the
    // reference.
    kv::setBattleStepHook(&recordFrameChecksum, &trail);
    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    ASSERT_EQ(kv::HeadlessBattle::prepare(*kv::getBattleMatch(), options), kv::Match::PREPARE_OK);
    // At 1/60 second each this is 32.5 seconds of battle. The golden frame shows exactly this
    // moment, so another count needs another image.
    constexpr int kFrames = 1950;
    const float from[3] = {-6.0f, 6.0f, 0.0f};
    const float to[3] = {6.0f, 6.0f, 0.0f};
    int32_t travelStart = -1;
    int32_t bannerDraws = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        kv::updateBattle(1.0f / 60.0f);
        // Added at frame 1910 with a duration of 60 ticks. The last frame is 39 updates later, so
        // the effect is still under way in the golden image.
        if (frame == kFrames - 40) {
            travelStart = kv::getBattleMatch()->tick;
            kv::addTravellingEffect(travelStart, 1, 60, from, to);
        }
        f::gl().ClearColor(0.35f, 0.55f, 0.75f, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        kv::renderCounters() = kv::RenderCounters{};
        kv::renderBattleFrame();
        bannerDraws = kv::teamBanner(0) != nullptr ? bannerDraws + 1 : bannerDraws;
    }
    f::gl().Finish();
    // Copied now and compared further down, because the camera is moved and more frames are drawn
    // in between.
    const f::ImageBuffer image = readScreen();
    EXPECT_GT(bannerDraws, 0);
    // From behind the local leader (the banner hangs behind it as the game
    // frames the field): the cloth shows the left (own, blue) half of its
    // texture, its back at 60 %.
    const kv::Banner* own = kv::teamBanner(0);
    ASSERT_NE(own, nullptr);
    const kv::Banner::Point& corner = own->points()[static_cast<size_t>(own->pointIndex(own->rows(), 0))];
    // A drawn world moves the cloth: its bottom corner has left its rest place.
    const kv::Banner::Point& bottom = own->points()[0];
    float fromRest = 0.0f;
    for (int k = 0; k < 3; ++k) {
        // The top corner's shift from rest is added to the bottom corner's rest place, which is
        // where a stiff cloth would hang. Carried along whole it would give 0; the sum over three
        // axes measures the bend.
        fromRest += std::fabs(bottom.position[k] - (corner.position[k] - corner.rest[k] + bottom.rest[k]));
    }
    EXPECT_GT(fromRest, 0.01f);
    kv::CameraController& camera = kv::battleCamera();
    for (int k = 0; k < 3; ++k) {
        // Current and target values are set together so that the camera does not glide towards its
        // old framing. The eye sits 14 units from the corner along z, level with the point it
        // looks at.
        camera.look[k] = camera.targetLook[k] = corner.position[k] + (k == 1 ? -2.0f : 0.0f);
        camera.eye[k] = camera.targetEye[k] = corner.position[k] + (k == 2 ? -14.0f : k == 1 ? -2.0f : 0.0f);
    }
    camera.progress = 2.0f;
    f::gl().ClearColor(0.35f, 0.55f, 0.75f, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    kv::renderBattleFrame();
    f::gl().Finish();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "visual/golden/battle_world_banner.png",
                                      kvtest::GoldenTolerance{8, 0.01}));
    kv::setupBattleCamera(true);
    EXPECT_EQ(kv::lastTravellingQuads(), 1);
    // The sample level has no shadow receivers: no frame drew the map, until
    // one of its lit objects receives.
    f::TextureOffscreen* shadowMap = kv::battleVisualWorld().shadow().target;
    EXPECT_EQ(shadowMap->flags & f::TextureOffscreen::kRendered, 0);
    const kv::ActiveWorld& active = kv::getBattleMatch()->world->activeWorld();
    ASSERT_FALSE(active.layer(8).empty());
    kv::GameObject* receiver = active.layer(8).front();
    const uint32_t layerWord = receiver->visual->savedWord(1);
    // The saved word names the layer, but the layer lists change only with the next update, so one
    // runs before the check. The word is put back in the same way. Both updates are in the trail,
    // so this borrowed value must leave no mark on the checksums.
    receiver->visual->setSavedWord(1, 6);
    kv::updateBattle(1.0f / 60.0f);
    ASSERT_EQ(active.layer(6).size(), 1u);
    kv::renderBattleFrame();
    EXPECT_NE(shadowMap->flags & f::TextureOffscreen::kRendered, 0);
    receiver->visual->setSavedWord(1, layerWord);
    kv::updateBattle(1.0f / 60.0f);
    EXPECT_TRUE(kvtest::matchesGolden(image, "visual/golden/battle_world_frame.png", kvtest::GoldenTolerance{8, 0.01}));

    // The travelling effect bursts one tick past its duration, once.
    while (kv::getBattleMatch()->tick <= travelStart + 61) {
        kv::updateBattle(1.0f / 60.0f);
        kv::renderBattleFrame();
    }
    EXPECT_EQ(kv::lastTravellingQuads(), 0);
    EXPECT_TRUE(kv::travellingEffects().empty());
    EXPECT_EQ(std::count_if(sinks.effects.begin(), sinks.effects.end(),
                            [&](const worldtest::RecordingWorldSinks::Effect& e) {
                                return e.index == 2 && e.position[0] == to[0] && e.position[1] == to[1];
                            }),
              1);
    // Stepped to the end without drawing: the checksums stay the reference's.
    while (kv::getBattleMatch()->state != kv::Match::FINISHED && trail.sums.size() < reference.size() + 10) {
        kv::updateBattle(1.0f / 60.0f);
    }
    kv::setBattleStepHook(nullptr, nullptr);
    // The trail may be longer than the reference, as its hook does not stop at the finish; the
    // reference's length is what gets compared.
    ASSERT_GE(trail.sums.size(), reference.size());
    for (size_t i = 0; i < reference.size(); ++i) {
        ASSERT_EQ(trail.sums[i], reference[i]) << "tick " << i;
    }
    kv::stopBattle();
    EXPECT_EQ(kv::overlayPassHook(), nullptr);
}

}  // namespace
