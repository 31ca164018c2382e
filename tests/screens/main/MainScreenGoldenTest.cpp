// The main page as a player first sees it on entering the hub, on the app
// screens' golden set-up: an unlocked, an unlocking and a locked chest and an
// empty slot, a free chest waiting, seven crowns; then a chest arriving in
// the empty slot while the hub is resumed, half way in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "foundation/resources/ResourcePack.h"
#include "engine/ui/UILayoutLoader.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/main/ChestManager.h"
#include "screens/main/MainScreenFixture.h"
#include "screens/main/ScreenMain.h"
#include "support/ScriptedHome.h"
#include "support/app/HomeScreenGoldenFixture.h"
#include "support/gfx/GoldenImage.h"
#include "visual/menu/ChestModels.h"
#include "visual/menu/RendererChest.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/shaders/GameShaders.h"

namespace {

using maintest::slotChest;

class MainScreenPictures : public apptest::HomeScreenGoldenTest {
protected:
    void SetUp() override
    {
        apptest::HomeScreenGoldenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The chest widgets draw their 3-D chests as the hub has them: the
        // game's shaders, the models and materials, the chest table.
        ASSERT_EQ(kv::createGameShaders(), 0);
        kv::initModelGraphics();
        ASSERT_EQ(f::ResourcePack::open("tex_SD/PVRTC.bin", 2), 0);
        kv::UnitResources::init();
        kv::ChestModels::build();
        kv::RendererChest::resetSharedPhase();
        f::g_screenMetrics.fovDegrees = 45.0f;
        setChests(slotChest(0, 1, true) + ", " + slotChest(1, 3, false, 10800, 3600) + ", " + slotChest(2, 3),
                  "\"free_chest\": " + slotChest(-1, 1) +
                      ", \"free_chest_t\": {\"ticks\": 288000, \"remaining\": 72000, \"timestamp\": -1}, "
                      "\"star_chest_cnt\": 7, \"star_cool\": false");
        std::string error;
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/screen/main.txt", &root, true, &error)) << error;
        f::UINode* page = root.findChild("SCREEN2", true);
        ASSERT_NE(page, nullptr);
        page->w = root.w;
        screen = std::make_unique<kv::ScreenMain>();
        screen->loadIntoParent(page, 1.0f);
        // The crown panel stands beside the page; the hub places it 200
        // points in from the page's right edge while the main tab shows.
        ASSERT_NE(screen->crownPanel(), nullptr);
        screen->crownPanel()->x = page->x + page->w * 0.5f - 200.0f;
    }
    void TearDown() override
    {
        if (screen != nullptr) {
            screen->unload();
            screen.reset();
        }
        // The widgets go before the models they draw.
        root.removeAllChildren(true, true);
        f::UINode::processDeferred();
        kv::ChestModels::release(true);
        kv::UnitResources::shutdown();
        f::ResourcePack::close(2);
        kv::shutdownModelGraphics();
        apptest::HomeScreenGoldenTest::TearDown();
    }
    void setChests(const std::string& slots, const std::string& rest) { maintest::loadChests(logic.getHome(), slots, rest); }
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            screen->update(1.0f / 60.0f);
        }
    }
    // The last of 90 frames: the chests rise and settle at a fixed step a frame.
    f::ImageBuffer drawn()
    {
        for (int frame = 0; frame < 90; ++frame) {
            f::gl().DepthMask(GL_TRUE);
            f::gl().Disable(GL_SCISSOR_TEST);
            clearFrame();
            f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
            f::UINode::render(&root, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
            f::Draw2D::end();
        }
        return readScreen();
    }
    static constexpr kvtest::GoldenTolerance kTolerance{3, 0.003};

    std::unique_ptr<kv::ScreenMain> screen;
};

TEST_F(MainScreenPictures, TheFirstEntryAndAChestArriving)
{
    screen->enter(false);
    screen->onShow(0);
    run(12);
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "screens/golden/main_first_entry.png", kTolerance));

    // A chest lands in the empty slot while a popup was over the hub.
    setChests(slotChest(0, 1, true) + ", " + slotChest(1, 3, false, 10800, 3600) + ", " + slotChest(2, 3) + ", " +
                  slotChest(3, 4),
              "\"star_chest_cnt\": 7, \"star_cool\": false");
    screen->exit(false);
    screen->enter(true);
    run(50);
    EXPECT_TRUE(kvtest::matchesGolden(drawn(), "screens/golden/main_mid_arrival.png", kTolerance));
}

}  // namespace
