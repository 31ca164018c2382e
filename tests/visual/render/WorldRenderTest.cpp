// The world render over the sample battle on the dummy platform: the pass
// order, the mirrored view and its scissor, the silhouette look, and that
// drawing every frame never changes the battle.
#include <cmath>
#include <gtest/gtest.h>

#include <vector>

#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "foundation/models/AnimationPlayer.h"
#include "foundation/resources/ResourcePack.h"
#include "support/HeadlessDataFixture.h"
#include "visual/render/BodyQueues.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/WorldRender.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/resources/WorldMaterials.h"
#include "visual/world/BattleViewState.h"
#include "DrawnBattle.h"
#include "DummyWorldGraphics.h"
#include "EngineView.h"
#include "RenderRecording.h"

namespace {

class WorldRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rendertest::startDummyWorldGraphics(); }
    static void TearDownTestSuite() { rendertest::stopDummyWorldGraphics(); }
    void SetUp() override { f::setScreenSize(320, 180, 1.0f); }
    void TearDown() override {
        kv::battleViewState() = kv::BattleViewState{};
        f::g_screenMetrics = f::ScreenMetrics{};
        f::g_camera = f::Camera{};
    }

    // The battle advanced to a tick with units on the field.
    static void advanceToUnits(rendertest::DrawnBattle& battle, int32_t ticks) {
        for (int32_t t = 0; t < ticks; ++t) battle.step();
    }
};

TEST_F(WorldRenderTest, DrawingEveryFrameNeverChangesTheBattle) {
    rendertest::DrawnBattle headless(7, false);
    rendertest::DrawnBattle drawn(7, true);
    ASSERT_EQ(headless.prepared, kv::Match::PREPARE_OK);
    ASSERT_EQ(drawn.prepared, kv::Match::PREPARE_OK);
    kv::battleViewState().world = drawn.world();
    kv::renderCounters() = kv::RenderCounters{};
    int32_t units = 0;
    for (int32_t tick = 1; tick <= 2400; ++tick) {
        headless.step();
        drawn.step();
        kv::renderBattleWorld(drawn.world());
        ASSERT_EQ(headless.match.getChecksum(), drawn.match.getChecksum()) << "tick " << tick;
        units = std::max(units, drawn.unitCount());
        if (tick % 800 == 0) {
            std::vector<uint8_t> a, b;
            ASSERT_EQ(headless.match.writeSnapshot(a), 0);
            // The world's flags word carries the draw switch itself: compared
            // as the headless world has it.
            const uint32_t flags = drawn.world()->flags();
            drawn.world()->setFlags(headless.world()->flags());
            ASSERT_EQ(drawn.match.writeSnapshot(b), 0);
            drawn.world()->setFlags(flags);
            EXPECT_EQ(a, b) << "tick " << tick;
        }
    }
    EXPECT_GT(units, 2);
    EXPECT_GT(kv::renderCounters().units, 1000);  // the drawing had units to draw
}

// One recorded frame of the battle at a tick with units, the camera from
// the world's settings, as the first or the second player sees it.
struct RecordedFrame {
    rendertest::RenderLog log;
    std::vector<std::vector<float>> layer3;  // model-view-projection of layer 3's objects
};

RecordedFrame recordFrame(rendertest::DrawnBattle& battle, int32_t localPlayer, uint32_t sceneFlags) {
    rendertest::EngineViewProjection view(320.0f / 180.0f);
    battle.world()->setViewProjection(&view);
    kv::battleViewState().world = battle.world();
    kv::setWorldMirror(localPlayer);
    kv::battleViewState().localPlayerIndex = localPlayer;
    battle.world()->setFlags(battle.world()->flags() | sceneFlags);
    RecordedFrame frame;
    {
        rendertest::RenderRecording recording;
        kv::renderBattleWorld(battle.world());
        frame.log = recording.log;
    }
    battle.world()->setFlags(battle.world()->flags() & ~sceneFlags);
    battle.world()->setViewProjection(nullptr);
    const size_t layer3 = battle.world()->activeWorld().layer(3).size();
    // Layer 3 is the second-to-last list the main passes draw with matrices.
    const size_t layer12 = battle.world()->activeWorld().layer(12).size();
    if (frame.log.matrices.size() >= layer3 + layer12)
        frame.layer3.assign(frame.log.matrices.end() - static_cast<long>(layer3 + layer12),
                            frame.log.matrices.end() - static_cast<long>(layer12));
    return frame;
}

float clipX(const std::vector<float>& m, float x, float y, float z, float w) {
    const float cx = m[0] * x + m[4] * y + m[8] * z + m[12] * w;
    const float cw = m[3] * x + m[7] * y + m[11] * z + m[15] * w;
    return w != 0.0f ? cx / cw : cx;
}

TEST_F(WorldRenderTest, MirroredViewMovesReadableLayersAndStopsTheScissorAtTheEdge) {
    rendertest::DrawnBattle battle(7, true);
    advanceToUnits(battle, 900);
    ASSERT_FALSE(battle.world()->activeWorld().layer(3).empty());
    const RecordedFrame plain = recordFrame(battle, 0, 0);
    const RecordedFrame mirrored = recordFrame(battle, 1, 0);
    ASSERT_EQ(plain.layer3.size(), mirrored.layer3.size());
    ASSERT_FALSE(plain.layer3.empty());
    for (size_t i = 0; i < plain.layer3.size(); ++i) {
        // The place on the other side of the screen's centre; the content's
        // x axis still points the same way on screen.
        EXPECT_NEAR(clipX(mirrored.layer3[i], 0, 0, 0, 1), -clipX(plain.layer3[i], 0, 0, 0, 1), 1e-3f) << i;
        const float a = clipX(plain.layer3[i], 1, 0, 0, 1) - clipX(plain.layer3[i], 0, 0, 0, 1);
        const float b = clipX(mirrored.layer3[i], 1, 0, 0, 1) - clipX(mirrored.layer3[i], 0, 0, 0, 1);
        EXPECT_GT(a * b, 0.0f) << i;
    }
    // The field's right edge far beyond the screen: the scissor ends at width - 1.
    battle.world()->settings().setFloat(5, 500.0f);
    for (int32_t player : {0, 1}) {
        const RecordedFrame frame = recordFrame(battle, player, 0);
        const std::vector<std::string> scissor = frame.log.only({"scissor"});
        ASSERT_EQ(scissor.size(), 1u);
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(sscanf(scissor[0].c_str(), "scissor %d %d %d %d", &x, &y, &w, &h), 4);
        EXPECT_EQ(x + w, 319) << scissor[0];
        EXPECT_EQ(h, 180);
        EXPECT_EQ(frame.log.count("noscissor"), 1u);
    }
}

// Picking projects through the camera the world was drawn with, not the UI
// camera that is current again once the frame is done.
TEST_F(WorldRenderTest, TheFramesCameraStaysForPickingAfterTheUiCameraReturns) {
    rendertest::DrawnBattle battle(7, true);
    advanceToUnits(battle, 60);
    recordFrame(battle, 0, 0);
    const kv::PickingMatrices& picking = kv::pickingMatrices();
    ASSERT_TRUE(picking.valid);
    const f::Camera world = f::g_camera;
    EXPECT_NE(world.view.m[14], 0.0f) << "the world camera stands back from the field";
    f::g_camera = f::Camera{};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(picking.view.m[i], world.view.m[i]) << i;
        EXPECT_EQ(picking.projection.m[i], world.projection.m[i]) << i;
    }
    // The next frame from the other side takes that frame's camera.
    recordFrame(battle, 1, 0);
    EXPECT_EQ(picking.view.m[0], f::g_camera.view.m[0]);
    EXPECT_EQ(picking.projection.m[0], f::g_camera.projection.m[0]);
}

TEST_F(WorldRenderTest, SilhouetteLookDrawsBlackUnitsAndDropsTheTransparentQueues) {
    rendertest::DrawnBattle battle(7, true);
    advanceToUnits(battle, 900);
    const RecordedFrame normal = recordFrame(battle, 0, 0);
    const RecordedFrame silhouette = recordFrame(battle, 0, 8);
    EXPECT_GT(normal.log.count("use 65"), 0u);
    EXPECT_EQ(silhouette.log.count("use 65"), 0u);
    EXPECT_EQ(silhouette.log.count("use 56"), 0u);
    // Each unit row: units with the plain shader, then the silhouette flush.
    EXPECT_EQ(silhouette.log.count("use 32"), 2u);
    EXPECT_GE(silhouette.log.count("u4 0 0 0 1"), 2u);  // black field layers and silhouette flushes
    // Normal look: the lit field (layer 8) first, then toon layers 4 and 5,
    // each unit row with the toon shader followed by its colour flush.
    const std::vector<std::string> uses = normal.log.only({"use "});
    ASSERT_GE(uses.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(uses.begin(), uses.begin() + 4),
              (std::vector<std::string>{"use 4", "use 56", "use 57", "use 56"}));
    EXPECT_EQ(uses[4], "use 24");
}

}  // namespace

#include "visual/render/PostEffectTarget.h"

namespace {

TEST_F(WorldRenderTest, WorldPostTargetTakesTheFrameAndBlursItWhenCreated) {
    rendertest::DrawnBattle battle(7, true);
    advanceToUnits(battle, 60);
    EXPECT_EQ(recordFrame(battle, 0, 0).log.count("use 42"), 0u);
    kv::createWorldPostTarget();
    ASSERT_TRUE(kv::worldPostTarget()->hasTarget());
    kv::worldPostTarget()->setEffect(3);
    const RecordedFrame frame = recordFrame(battle, 0, 0);
    // The sharp frame reduced once, then five blur passes.
    const std::vector<std::string> uses = frame.log.only({"use "});
    ASSERT_GE(uses.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(uses.end() - 6, uses.end()),
              (std::vector<std::string>{"use 14", "use 42", "use 42", "use 42", "use 42", "use 42"}));
    kv::destroyWorldPostTarget();
    EXPECT_FALSE(kv::worldPostTarget()->hasTarget());
}

}  // namespace

#include <cstring>

#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "visual/render/BodyDispatcher.h"

namespace {

TEST_F(WorldRenderTest, UnitPreviewDrawsThePrototypeAtItsPlaceWithoutWritingIt) {
    f::g_camera.projection = f::Matrix4::identity();
    f::g_camera.view = f::Matrix4::identity();
    kv::GameObject* prototype = kv::prototypeCatalogue().unitPrototype(5);
    ASSERT_NE(prototype, nullptr);
    const int8_t side = prototype->side;
    float before[16];
    std::memcpy(before, prototype->renderMatrix, sizeof before);
    const float position[3] = {2.0f, 3.0f, 0.5f};
    for (bool silhouette : {false, true}) {
        rendertest::RenderRecording recording;
        kv::drawUnitPreview(1, 5, position, 0, 0.5f, silhouette);
        ASSERT_FALSE(recording.log.matrices.empty());
        const std::vector<float>& m = recording.log.matrices.back();
        EXPECT_FLOAT_EQ(m[12], 2.0f);
        EXPECT_FLOAT_EQ(m[13], 3.0f);
        // Posed by its routine on a body at pi/2 - angle: the resting pose
        // turns about z by angle - pi/2.
        EXPECT_NEAR(m[1] / m[0], std::tan(0.5f - 1.5707964f), 1e-3f);
        EXPECT_EQ(recording.log.count("use 32"), silhouette ? 1u : 0u);
        EXPECT_EQ(recording.log.count("use 65"), silhouette ? 0u : 1u);
    }
    EXPECT_EQ(prototype->side, side);
    EXPECT_EQ(std::memcmp(before, prototype->renderMatrix, sizeof before), 0);
    EXPECT_EQ(kv::UnitBodyQueues::size(2), 0u);
    // No prototype of that type: nothing at all.
    rendertest::RenderRecording recording;
    kv::drawUnitPreview(0, 99, position, 0, 0.0f, false);
    EXPECT_TRUE(recording.log.lines.empty());
}

}  // namespace

#include "visual/render/RenderMath.h"
#include "visual/world/VisualWorld.h"

namespace {

TEST_F(WorldRenderTest, ShadowReceiversSampleTheFramesShadowMapFromItsLight) {
    rendertest::DrawnBattle battle(7, true);
    advanceToUnits(battle, 60);
    // The sample field's first lit object moved into the receiver layer.
    ASSERT_FALSE(battle.world()->activeWorld().layer(8).empty());
    battle.world()->activeWorld().layer(8).front()->visual->setSavedWord(1, 6);
    battle.step();
    ASSERT_EQ(battle.world()->activeWorld().layer(6).size(), 1u);
    kv::VisualWorld& visual = kv::battleVisualWorld();
    visual.start();
    ASSERT_NE(visual.shadow().target, nullptr);
    visual.shadow().lightView = kv::rm::translate(0.0f, -2.0f, -20.0f) * kv::rm::turnX(0.4f);
    visual.shadow().lightProjection = kv::rm::scale(0.1f, 0.2f, -0.05f);
    const std::vector<float> expected = [&] {
        const f::Matrix4 m = visual.shadow().lightProjection * visual.shadow().lightView;
        return std::vector<float>(m.m, m.m + 16);
    }();
    const RecordedFrame frame = recordFrame(battle, 0, 0);
    visual.stop();
    // Every receiver pass (entries 41 and 48) samples with the light's matrix.
    const std::vector<std::string> uses = frame.log.only({"use 41", "use 48"});
    ASSERT_FALSE(uses.empty());
    const auto light = frame.log.matricesOf(f::kUniformSpecific11);
    ASSERT_GE(light.size(), uses.size());
    for (size_t i = 0; i < uses.size(); ++i)
        for (int e = 0; e < 16; ++e) EXPECT_NEAR(light[i][e], expected[e], 1e-6f) << uses[i] << " " << e;
}

}  // namespace

#include "battle/components/types/CompLeader.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"

namespace {

TEST_F(WorldRenderTest, LeaderLayerPosesTheSkinnedFigureAndItsAttachment) {
    rendertest::DrawnBattle battle(7, true);
    advanceToUnits(battle, 60);
    kv::GameObject* leader = nullptr;
    for (kv::GameObject* object : battle.world()->objects())
        if (object->getComponent(kv::CompLeader::TYPE) && object->visual) leader = object;
    ASSERT_NE(leader, nullptr) << "the sample level has no leader";
    auto* component = static_cast<kv::CompLeader*>(leader->getComponent(kv::CompLeader::TYPE));
    ASSERT_NE(component->animationPlayer(), nullptr);
    ASSERT_NE(component->animationPlayer()->animation(), nullptr);
    // The leader drawn in the leader layer: its figure is skinned on the
    // leader's 16-bone tree (the head hangs from the body).
    leader->visual->setSavedWord(1, 10);
    kv::ResourceObject* figure = kv::Resources::get(leader->resourceIndex);
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->m_skin, nullptr);
    ASSERT_EQ(figure->m_skin->m_nodeCount, 16);
    for (int e = 0; e < 16; ++e) component->matrix()[e] = 0.0f;
    battle.step();
    ASSERT_EQ(battle.world()->activeWorld().layer(10).size(), 1u);
    const RecordedFrame frame = recordFrame(battle, 0, 0);
    const std::vector<std::string> lines = frame.log.only({"use 33", "a11"});
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "use 33");
    EXPECT_EQ(lines[1], "a11 16");
    // The attachment the face draws with follows the body's posed bone (the head has no track).
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(component->matrix()[e], figure->m_skin->m_bones[1][e], 1e-6f) << e;
    EXPECT_NE(figure->m_skin->m_bones[1][15], 0.0f);
}

}  // namespace

#include "battle/components/types/CompAnimSimple.h"
#include "visual/draw/MeshDrawing.h"

namespace {

// A lit object with a simple animation shows the animation's colour over
// its team colour (the hop's value rides in its alpha).
TEST_F(WorldRenderTest, LitModelsTakeTheirSimpleAnimationsColour) {
    rendertest::DrawnBattle battle(7, true);
    advanceToUnits(battle, 60);
    ASSERT_FALSE(battle.world()->activeWorld().layer(8).empty());
    kv::GameObject* lit = battle.world()->activeWorld().layer(8).front();
    auto* anim = new kv::CompAnimSimple(lit, true);
    ASSERT_TRUE(lit->addComponent(anim));
    lit->updateCategoryMask();
    anim->setLiveWord(kv::CompAnimSimple::FLAGS, kv::CompAnimSimple::FLAG_HOP);
    anim->tick(nullptr);
    battle.step();
    const RecordedFrame frame = recordFrame(battle, 0, 0);
    const float* values = anim->values();
    ASSERT_LT(values[3], 0.99f);
    const kv::WorldMaterial& team = kv::WorldMaterials::teamColour(static_cast<int32_t>(lit->visual->savedWord(2)));
    const std::string expected = rendertest::joinFloats(
        "u4", {team.color[0] * values[0], team.color[1] * values[1], team.color[2] * values[2], team.color[3] * values[3]});
    EXPECT_EQ(frame.log.count(expected), 1u) << expected;
}

// The field's sprites turn with their objects: the first sprite drawn (layer
// 9) carries its object's turn about z, negated.
TEST_F(WorldRenderTest, SpriteLayerTurnsEachSpriteByItsObjectsAngle) {
    rendertest::DrawnBattle battle(7, true);
    advanceToUnits(battle, 60);
    // The sample field's first lit object moved into the sprite layer.
    ASSERT_FALSE(battle.world()->activeWorld().layer(8).empty());
    battle.world()->activeWorld().layer(8).front()->visual->setSavedWord(1, 9);
    battle.step();
    ASSERT_EQ(battle.world()->activeWorld().layer(9).size(), 1u);
    kv::GameObject* sprite = battle.world()->activeWorld().layer(9).front();
    const float angle = 0.5f;
    sprite->transform.rotation[0] = sprite->transform.rotation[1] = 0.0f;
    sprite->transform.rotation[2] = std::sin(angle / 2.0f);
    sprite->transform.rotation[3] = std::cos(angle / 2.0f);
    const RecordedFrame frame = recordFrame(battle, 0, 0);
    ASSERT_FALSE(frame.log.matrices.empty());
    const float position[3] = {sprite->renderMatrix[12], sprite->renderMatrix[13], sprite->renderMatrix[14]};
    const float pivot[3] = {0, 0, 0};
    f::Matrix4 local, turned, plain;
    kv::worldSpriteMatrices(position, sprite->transform.scale, pivot, -angle, 0, local, turned);
    kv::worldSpriteMatrices(position, sprite->transform.scale, pivot, 0.0f, 0, local, plain);
    bool differs = false;
    for (int e = 0; e < 16; ++e) {
        EXPECT_NEAR(frame.log.matrices[0][e], turned.m[e], 1e-4f) << e;
        differs = differs || std::fabs(turned.m[e] - plain.m[e]) > 1e-3f;
    }
    EXPECT_TRUE(differs);
    // In the pass's colour (white), not the object's team colour.
    const std::vector<std::string> colours = frame.log.only({"use 4", "u4"});
    ASSERT_GE(colours.size(), 3u);
    EXPECT_EQ(colours[0], "use 4");
    EXPECT_EQ(colours[2], "u4 1 1 1 1");
}

}  // namespace
