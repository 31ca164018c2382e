// The sample battle drawn as a player sees it: the built-in opponent
// against itself (seed and level fixed), advanced by fixed 1/60 s frames,
// each drawn, to a tick with units on the field, then one frame rendered
// headless on llvmpipe in the normal and the silhouette look.
#include <gtest/gtest.h>

#include "engine/gfx/GlApi.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "battle/objects/GameObject.h"
#include "foundation/resources/ResourcePack.h"
#include "support/HeadlessDataFixture.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/render/BodyQueues.h"
#include "visual/render/WorldRender.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/resources/WorldMaterials.h"
#include "visual/shaders/GameShaders.h"
#include "visual/world/BattleViewState.h"
#include "DrawnBattle.h"
#include "DummyWorldGraphics.h"
#include "EngineView.h"

namespace {

using kvtest::HeadlessGl;

// One step is taken per drawn frame, so 1950 steps of 1/60 s put the captured picture 32.5 s into
// the battle. Changing the value moves all three golden images.
constexpr int32_t kGoldenTick = 1950;

class BattleFrameGoldenTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // A fatal assertion in the base SetUp ends only that function, so it has to be asked for
        // here before anything touches the graphics.
        if (HasFatalFailure()) return;
        startGraphics(0, true);
        ASSERT_EQ(kv::createGameShaders(), 0);
        rendertest::loadWorldResources();
        if (HasFatalFailure()) return;
        kv::createSharedVisualMeshes();
        kv::loadWhiteTexture();
    }
    // gtest runs this even after SetUp stopped early. The shared resources go before the base
    // class takes down what they were created on.
    void TearDown() override {
        kv::UnitBodyQueues::clear();
        kv::releaseWhiteTexture();
        kv::destroySharedVisualMeshes();
        // drawFrame leaves this shared state pointing at its own local battle, which is gone by
        // now; the reset drops that pointer before another test runs.
        kv::battleViewState() = kv::BattleViewState{};
        rendertest::releaseWorldResources();
        GfxTest::TearDown();
    }

    // The battle advanced (each frame drawn) and one more frame drawn with
    // the world's scene flags as given; the screen read back.
    f::ImageBuffer drawFrame(uint32_t sceneFlags, int32_t localPlayer) {
        rendertest::DrawnBattle battle(11, true);
        EXPECT_EQ(battle.prepared, kv::Match::PREPARE_OK);
        // Both sides are cast first, as an integer division would cut the aspect ratio to a whole
        // number.
        rendertest::EngineViewProjection view(float(HeadlessGl::kWidth) / float(HeadlessGl::kHeight));
        battle.world()->setViewProjection(&view);
        rendertest::FixedWorldCamera camera(3.0f, -6.0f, 11.0f);
        battle.world()->setCamera(&camera);
        kv::battleViewState().world = battle.world();
        // Mirror and player index are set before the first step, so the whole run is drawn from
        // that player's side, not just the last frame.
        kv::setWorldMirror(localPlayer);
        kv::battleViewState().localPlayerIndex = localPlayer;
        for (int32_t t = 0; t < kGoldenTick; ++t) {
            battle.step();
            clearScreen();
            kv::renderBattleWorld(battle.world());
        }
        // At least three units must be present, so a golden cannot match on a nearly empty field.
        EXPECT_GT(battle.unitCount(), 2);
        if (getenv("KV_RENDER_DEBUG"))
            for (int row = 0; row < 2; ++row)
                for (kv::GameObject* o : battle.world()->activeWorld().animatedUnits(row))
                    printf("unit row %d type %d body %u at %.1f %.1f\n", row, o->unitType, o->unitAnimation->savedWord(1),
                           o->renderMatrix[12], o->renderMatrix[13]);
        if (getenv("KV_RENDER_DEBUG"))
            for (int l = 0; l < 13; ++l)
                for (kv::GameObject* o : battle.world()->activeWorld().layer(l)) {
                    kv::ResourceObject* r = kv::Resources::get(o->resourceIndex);
                    if (l == 99) printf("layer %d %s tex %p '%s' mesh %d fill %d pos %.1f %.1f %.1f\n", l, r ? r->m_name.c_str() : "-",
                           r ? r->m_texture : nullptr, r ? r->m_texturePath.c_str() : "", r && r->m_mesh ? 1 : 0,
                           r && r->m_fillMesh ? 1 : 0, o->renderMatrix[12], o->renderMatrix[13], o->renderMatrix[14]);
                }
        // The flags join only now, with no further step, so each look shows the battle after the
        // same number of steps.
        battle.world()->setFlags(battle.world()->flags() | sceneFlags);
        clearScreen();
        kv::renderBattleWorld(battle.world());
        f::gl().Finish();
        f::ImageBuffer image = readScreen();
        battle.world()->setFlags(battle.world()->flags() & ~sceneFlags);
        // The view and camera are locals declared after the battle and are destroyed before it, so
        // the world must let go of them first.
        battle.world()->setViewProjection(nullptr);
        battle.world()->setCamera(nullptr);
        return image;
    }
    static void clearScreen() {
        f::gl().ClearColor(0.35f, 0.55f, 0.75f, 1);
        // glClear obeys the depth mask: if a frame ended with depth writes off, the old depth
        // values would survive the clear and hide parts of the next frame.
        f::gl().DepthMask(GL_TRUE);
        f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

const kvtest::GoldenTolerance kBattleFrameTolerance{8, 0.005};

TEST_F(BattleFrameGoldenTest, NormalLook) {
    EXPECT_TRUE(kvtest::matchesGolden(drawFrame(0, 0), "visual/golden/battle_frame.png", kBattleFrameTolerance));
}

// Flag 8 reaches the world only for the captured frame; the run up to it is the one NormalLook
// draws.
TEST_F(BattleFrameGoldenTest, SilhouetteLook) {
    EXPECT_TRUE(kvtest::matchesGolden(drawFrame(8, 0), "visual/golden/battle_frame_silhouette.png", kBattleFrameTolerance));
}

TEST_F(BattleFrameGoldenTest, MirroredForTheSecondPlayer) {
    EXPECT_TRUE(kvtest::matchesGolden(drawFrame(0, 1), "visual/golden/battle_frame_mirrored.png", kBattleFrameTolerance));
}

}  // namespace
