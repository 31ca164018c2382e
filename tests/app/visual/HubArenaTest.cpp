// The hub's live arena as the application runs it: started when the hub is
// entered, panned by the hub's scroll, drawn behind its pages, and stopped
// by a battle start through the application's hooks.
#include "AppFrameFixture.h"

#include "app/flow/StateGameMatchMake.h"

#include "battle/world/GameWorld.h"
#include "engine/gfx/TextureOffscreen.h"
#include "menus/hub/StateMain.h"
#include "visual/render/PostEffectTarget.h"
#include "visual/render/WorldRender.h"
#include "visual/world/BattleStarts.h"
#include "visual/world/CameraController.h"

namespace apptest {
namespace {

TEST_F(AppFrameFixture, TheHubRunsItsArenaUntilABattleTakesTheWorld)
{
    startApp(0);
    f::StateMachine::replace(kv::StateIdMain);
    frames(60);
    kv::StateMain* hub = kv::StateMain::instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->background().started());
    EXPECT_EQ(hub->background().worldIndex(), 0);
    EXPECT_EQ(hub->background().lastLoadResult(), 0);
    kv::GameWorld* world = kv::getBattleWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_NE(world->findObject("TOWER00"), nullptr);
    // The main tab rests at x = UI width / 2 - 2 pages: the hub hands
    // UI width / 2 minus that, two pages, as the scroll.
    const float scroll = f::g_screenMetrics.uiWidth * 0.5f - hub->scrollCurrent();
    EXPECT_FLOAT_EQ(scroll, 2.0f * f::g_screenMetrics.uiWidth);
    EXPECT_FLOAT_EQ(kv::battleCamera().eye[0], scroll * 0.003f);
    EXPECT_FLOAT_EQ(kv::battleCamera().eye[2], 26.38f);
    ASSERT_TRUE(kv::worldPostTarget()->hasTarget());
    EXPECT_NE(kv::worldPostTarget()->target()->flags & f::TextureOffscreen::kRendered, 0);
    // The pages are opaque stand-ins: without them the arena shows.
    hub->stripNode()->flags |= 0x40u;
    frame();
    hub->stripNode()->flags &= ~0x40u;
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/hub_arena.png", {8, 0.01}));

    // A battle start: the arena's match and post target go first.
    kv::setNextBattleMode(2);
    kv::startBattleWorld(-1, 0, kv::defaultBattleSettings());
    EXPECT_FALSE(hub->background().started());
    EXPECT_FALSE(kv::worldPostTarget()->hasTarget());
    ASSERT_NE(kv::getBattleWorld(), nullptr);
    EXPECT_EQ(kv::getBattleWorld()->findObject("TOWER00"), nullptr);
    // Back on the hub (the battle over), the arena comes back.
    kv::stopBattle();
    f::StateMachine::replace(kv::StateIdLogin);
    f::StateMachine::replace(kv::StateIdMain);
    frame();
    EXPECT_TRUE(hub->background().started());
    EXPECT_NE(kv::getBattleWorld()->findObject("TOWER00"), nullptr);
}

// A battle request keeps the arena for the search, which steps and draws it.
TEST_F(AppFrameFixture, TheSearchShowsTheArenaTheRequestKept)
{
    startApp(0);
    f::StateMachine::replace(kv::StateIdMain);
    frames(5);
    kv::StateMain* hub = kv::StateMain::instance();
    ASSERT_NE(hub, nullptr);
    kv::hubKeepsBackground() = true;
    f::StateMachine::push(kv::StateGameMatchMake::Id, 0);
    ASSERT_EQ(f::StateMachine::topStateId(), kv::StateGameMatchMake::Id);
    EXPECT_TRUE(hub->background().started());
    // The search's update steps the arena: the camera is placed again.
    kv::battleCamera().eye[0] = 99.0f;
    kv::battleCamera().targetEye[0] = 99.0f;
    frame();
    EXPECT_FLOAT_EQ(kv::battleCamera().eye[0], 2.0f * f::g_screenMetrics.uiWidth * 0.003f);
    // Drawn under the search's panels: the ground shows between them.
    const f::ImageBuffer picture = readScreen();
    const size_t at = (static_cast<size_t>(100) * picture.width + 160) * 4;
    EXPECT_GT(picture.pixels[at] + picture.pixels[at + 1] + picture.pixels[at + 2], 60);
}

}  // namespace
}  // namespace apptest
