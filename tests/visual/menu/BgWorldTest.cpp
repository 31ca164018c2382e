// The hub's live arena on the world runner, drawn on the headless context
// (llvmpipe) as the hub draws it: stepped, panned by the scroll, put on the
// screen through the world post-effect target.
#include <gtest/gtest.h>

#include "battle/files/LevelReader.h"
#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "battle/world/CollisionListener.h"
#include "battle/world/GameWorld.h"
#include "battle/world/PhysicsWorld.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "engine/gfx/GlApi.h"
#include "visual/menu/BgWorld.h"
#include "visual/menu/ChestModels.h"
#include "visual/render/PostEffectTarget.h"
#include "visual/render/WorldRender.h"
#include "visual/world/BattleStarts.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/CameraController.h"
#include "visual/world/TeamDressing.h"
#include "MenuDrawing.h"

namespace {

class BgWorldTest : public menutest::MenuDrawingTest {
protected:
    void SetUp() override
    {
        menutest::MenuDrawingTest::SetUp();
        kv::setBattleViewport(float(kvtest::HeadlessGl::kWidth), float(kvtest::HeadlessGl::kHeight));
    }
    void TearDown() override
    {
        background.stop();
        kv::ChestModels::release(true);
        kv::stopBattle();
        kv::setNextBattleMode(0);
        kv::setBattleViewport(568.0f, 320.0f);
        menutest::MenuDrawingTest::TearDown();
    }

    // Frames as the hub runs them (resting on the main tab), then one drawn.
    f::ImageBuffer drawAfter(int32_t frames, float scroll)
    {
        for (int32_t i = 0; i < frames; ++i) {
            background.update(1.0f / 60.0f, scroll, 0.0f);
        }
        f::gl().ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        background.render();
        f::gl().Finish();
        return readScreen();
    }

    kv::BgWorld background;
};

// Arenas 0-11 reuse three levels: the one of index 11 has a switch and no
// plank, the one of index 10 a plank and no switch.
TEST_F(BgWorldTest, ArenasAboveTenLoadTheLastLevel)
{
    const struct {
        int32_t arena;
        int32_t world;
        bool switchThere;
    } cases[] = {{0, 0, true}, {10, 10, false}, {11, 11, true}, {14, 11, true}, {-3, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arena);
        background.start(0, c.arena, "menu");
        ASSERT_TRUE(background.started());
        EXPECT_EQ(background.worldIndex(), c.world);
        EXPECT_EQ(background.lastLoadResult(), kv::LEVEL_OK);
        kv::GameWorld* world = kv::getBattleWorld();
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->findObject("SWITCH") != nullptr, c.switchThere);
        EXPECT_EQ(world->findObject("PLANK") == nullptr, c.switchThere && c.world == 11);
        EXPECT_NE(world->findObject("TOWER00"), nullptr);
        // A menu scene: no aim drawing, a preset scene.
        EXPECT_EQ(world->flags() & 0x11u, 0x11u);
        EXPECT_EQ(kv::getBattleMatch()->mode, 2);
        background.stop();
        EXPECT_FALSE(background.started());
        EXPECT_EQ(kv::getBattleMatch(), nullptr);
        EXPECT_FALSE(kv::worldPostTarget()->hasTarget());
    }
}

TEST_F(BgWorldTest, SecondStartChangesNothingAndStopStartRebuilds)
{
    background.start(0, 3, "menu");
    kv::Match* match = kv::getBattleMatch();
    ASSERT_NE(match, nullptr);
    const size_t objects = kv::getBattleWorld()->objects().size();
    drawAfter(30, 1136.0f);
    background.start(2, 7, "menu");
    EXPECT_EQ(kv::getBattleMatch(), match);
    EXPECT_EQ(background.worldIndex(), 3);
    EXPECT_TRUE(kv::worldPostTarget()->hasTarget());

    // Reloading the level into the running world leaves no object twice.
    background.loadLevel(3, "menu");
    EXPECT_EQ(kv::getBattleWorld()->objects().size(), objects);
    EXPECT_EQ(kv::getBattleMatch(), match);
    // The cleared objects' ended contacts are not delivered to the next
    // step (they name freed objects: the arena show crashed on them).
    EXPECT_TRUE(kv::getBattleWorld()->physics().collisionListener().events().empty());
    drawAfter(30, 1136.0f);

    // The hub's chest widgets draw from the chest table while the world
    // runs; a stop keeps the clan chest's label for the next start.
    EXPECT_NE(kv::ChestModels::row(3), nullptr);
    f::TextureOffscreen* label = kv::ChestModels::labelTarget();
    ASSERT_NE(label, nullptr);
    for (int round = 0; round < 2; ++round) {
        background.stop();
        EXPECT_EQ(kv::getBattleMatch(), nullptr);
        EXPECT_EQ(kv::ChestModels::row(3), nullptr);
        EXPECT_EQ(kv::ChestModels::labelTarget(), label);
        background.start(0, 5, "menu");
        EXPECT_NE(kv::ChestModels::row(3), nullptr);
        ASSERT_NE(kv::getBattleMatch(), nullptr);
        EXPECT_EQ(background.worldIndex(), 5);
        EXPECT_FALSE(kv::getBattleWorld()->objects().empty());
        EXPECT_TRUE(kv::worldPostTarget()->hasTarget());
        drawAfter(10, 0.0f);
    }
}

// The hub hands its scroll (UI width / 2 minus the strip's x) as x.
TEST_F(BgWorldTest, ScrollPansTheCamera)
{
    background.start(0, 0, "menu");
    background.update(1.0f / 60.0f, 1136.0f, 0.0f);
    const kv::CameraController& camera = kv::battleCamera();
    EXPECT_FLOAT_EQ(camera.eye[0], 3.408f);
    EXPECT_FLOAT_EQ(camera.eye[1], 0.0f);
    EXPECT_FLOAT_EQ(camera.eye[2], 26.38f);
    EXPECT_FLOAT_EQ(camera.targetEye[0], 3.408f);
    EXPECT_FLOAT_EQ(camera.look[0], 3.408f);
    EXPECT_FLOAT_EQ(camera.targetLook[0], 3.408f);
    EXPECT_FLOAT_EQ(camera.targetLook[2], 0.0f);
    EXPECT_FLOAT_EQ(camera.distance, 26.38f);
    EXPECT_GT(camera.progress, 1.0f);
    background.update(1.0f / 60.0f, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(camera.eye[0], 0.0f);
    EXPECT_FLOAT_EQ(camera.eye[2], 30.38f);
}

// A menu scene has no HUD beside it: the insets the last battle screen left
// do not move the arena off centre.
TEST_F(BgWorldTest, TheArenaIsFramedOnTheWholeView)
{
    background.start(0, 0, "menu");
    drawAfter(2, 1136.0f);
    const f::Matrix4 whole = kv::pickingMatrices().projection;
    background.stop();
    kv::setBattleViewInsets(0.0f, 40.0f, 100.0f, 0.0f);
    background.start(0, 0, "menu");
    drawAfter(2, 1136.0f);
    const f::Matrix4 framed = kv::pickingMatrices().projection;
    kv::setBattleViewInsets(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(framed.m[i], whole.m[i]) << i;
    }
}

// A battle start stops the background: the world is the battle's now, and
// the background's stop later leaves the battle alone.
TEST_F(BgWorldTest, ABattleStartTakesTheWorld)
{
    struct Hooks : kv::BattleStartHooks {
        kv::BgWorld* background = nullptr;
        void unloadHubBackground() override { background->stop(); }
    } hooks;
    hooks.background = &background;
    kv::setBattleStartHooks(&hooks);
    background.start(0, 0, "menu");
    EXPECT_TRUE(background.started());
    kv::setNextBattleMode(2);
    kv::startBattleWorld(-1, 0, kv::defaultBattleSettings());
    kv::setBattleStartHooks(nullptr);
    EXPECT_FALSE(background.started());
    ASSERT_NE(kv::getBattleMatch(), nullptr);
    EXPECT_FALSE(kv::worldPostTarget()->hasTarget());
    background.stop();
    EXPECT_NE(kv::getBattleMatch(), nullptr);
    kv::stopBattle();

    // Taken without telling the scene: its stop leaves the battle alone.
    background.start(0, 0, "menu");
    kv::startBattleWorld(-1, 0, kv::defaultBattleSettings());
    kv::Match* battle = kv::getBattleMatch();
    const kv::CameraController before = kv::battleCamera();
    background.update(1.0f / 60.0f, 1136.0f, 0.0f);
    EXPECT_EQ(kv::battleCamera().eye[0], before.eye[0]);
    // A start then takes the world back.
    background.start(0, 0, "menu");
    EXPECT_TRUE(background.started());
    EXPECT_NE(kv::getBattleWorld()->findObject("TOWER00"), nullptr);
    background.update(1.0f / 60.0f, 1136.0f, 0.0f);
    EXPECT_FLOAT_EQ(kv::battleCamera().eye[0], 3.408f);
    kv::stopBattle();
    background.start(0, 0, "menu");
    background.stop();
    EXPECT_EQ(kv::getBattleMatch(), nullptr);

    background.start(0, 0, "menu");
    kv::startBattleWorld(-1, 0, kv::defaultBattleSettings());
    battle = kv::getBattleMatch();
    background.stop();
    EXPECT_EQ(kv::getBattleMatch(), battle);
}

// After a battle the arena's towers are the battle's models: the team
// textures the battle dressed them with went at its stop and are not drawn.
TEST_F(BgWorldTest, AfterABattleTheTowersForgetItsTeamTextures)
{
    kv::setNextBattleMode(2);
    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    kv::Match& match = *kv::getBattleMatch();
    ASSERT_EQ(worldtest::prepareSampleBattle(match), kv::Match::PREPARE_OK);
    const void* dressed[2] = {kv::teamDressing(0).tower, kv::teamDressing(1).tower};
    ASSERT_NE(dressed[0], nullptr);
    kv::stopBattle();

    background.start(0, 0, "menu");
    int32_t towers = 0;
    for (const kv::GameObject* object : kv::getBattleWorld()->objects()) {
        if (object->name.rfind("TOWER", 0) != 0) {
            continue;
        }
        ++towers;
        const kv::ResourceObject* resource = kv::Resources::get(object->shownResourceIndex());
        ASSERT_NE(resource, nullptr);
        EXPECT_NE(resource->m_texture, dressed[0]) << object->name;
        EXPECT_NE(resource->m_texture, dressed[1]) << object->name;
    }
    EXPECT_EQ(towers, 6);
    drawAfter(5, 1136.0f);
}

// The card upgrade menu's scene: its own level, the plain look.
TEST_F(BgWorldTest, TheUpgradeMenusLevelLoads)
{
    background.start(2, 0, "upgrade");
    EXPECT_EQ(background.lastLoadResult(), kv::LEVEL_OK);
    EXPECT_NE(kv::getBattleWorld()->findObject("GROUND"), nullptr);
    drawAfter(2, 0.0f);
}

// A level the pack lacks: the scene runs empty and draws without failing.
TEST_F(BgWorldTest, MissingLevelRunsEmpty)
{
    background.start(2, 0, "nowhere");
    EXPECT_TRUE(background.started());
    EXPECT_EQ(background.lastLoadResult(), kv::LEVEL_NOT_FOUND);
    EXPECT_TRUE(kv::getBattleWorld()->objects().empty());
    drawAfter(5, 0.0f);
}

// What a player sees behind the hub (blurred, look 0) and behind the card
// upgrade menu (plain, look 2), after two seconds of the live world.
TEST_F(BgWorldTest, LooksMatchTheirGoldens)
{
    const struct {
        int32_t look;
        const char* golden;
    } cases[] = {{0, "visual/menu/golden/bg_world_look0.png"}, {2, "visual/menu/golden/bg_world_look2.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look);
        background.start(c.look, 0, "menu");
        kv::worldPostTarget()->setBlurAmount(0.6f);
        const f::ImageBuffer image = drawAfter(120, 1136.0f);
        // Opaque everywhere, though the looks copy with alpha 0.
        size_t seeThrough = 0;
        for (size_t i = 3; i < image.pixels.size(); i += 4) {
            seeThrough += image.pixels[i] != 255 ? 1 : 0;
        }
        EXPECT_EQ(seeThrough, 0u);
        EXPECT_TRUE(kvtest::matchesGolden(image, c.golden, kvtest::GoldenTolerance{8, 0.01}));
        background.stop();
    }
}

}  // namespace
