// What the player sees of the login's maintenance countdown and of the
// search screen, drawn headless with our packs against their goldens.
#include <gtest/gtest.h>

#include "app/flow/FlowTestSupport.h"
#include "app/flow/StateGameMatchMake.h"
#include "app/flow/StateLogin.h"
#include "battle/runner/HeadlessBattle.h"
#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UINode.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "support/gfx/GfxTestFixture.h"
#include "support/gfx/GoldenImage.h"

namespace {

// Fixture for picture tests. It brings up the packs, texts, battle data, font and UI definitions
// that a flow state draws with, but no MainApp, so a test calls load, enter, update and unload by
// hand. What SetUp installs is global, which is why TearDown has to undo it.
class FlowScreensGolden : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the rest would run on a half-built base.
        if (HasFatalFailure()) {
            return;
        }
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        // The texts below are read from SlotLive, so the packs have to be open first.
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0);
        ASSERT_EQ(f::ResourcePack::open("live.bin", f::ResourcePack::SlotLive), 0);
        ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", "/gen/lang/en.bin", f::ResourcePack::SlotLive));
        // The units' rarities and costs the squad's cards show (never what an
        // earlier test of the process left).
        std::string error;
        ASSERT_TRUE(kv::HeadlessBattle::loadData(error)) << error;
        startGraphics(0, true);
        f::Draw2D::init();
        // 320 x 180 pixels: 960 x 540 UI units, a small phone's screen.
        f::setScreenSize(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, 3.0f);
        // glClear obeys the scissor test, so a rectangle still active would leave part of the
        // screen uncleared in frame().
        f::g_gfxState->disableScissor();
        f::installMainFontLoader();
        f::mainFont().iconRenderer = nullptr;
        ASSERT_TRUE(f::mainFont().load("/font/default_efigs.png", "/gen/font/default_efigs.fm", 1, 2, 6));
        f::Ui::initDefs();
        f::Ui::useTextureCacheForDefs();
        ASSERT_TRUE(f::Ui::loadDefs("/ui/uiDefs.txt", &f::mainFont()));
        // Both doubles are members of the fixture and are registered by address, so TearDown must
        // clear the pointers before the fixture object goes away.
        kv::setFlowServices(&services);
        kv::SystemAlerts::setPresenter(&alerts);
        kv::localData().noticeAccepted = 1;
    }
    void TearDown() override
    {
        kv::SystemAlerts::reset();
        kv::SystemAlerts::setPresenter(nullptr);
        kv::setFlowServices(nullptr);
        kv::localData() = kv::LocalData();
        f::Ui::freeDefs();
        f::mainFont().unload();
        f::Draw2D::shutdown();
        f::GfxCache::clearAll();
        kv::Localization::clear();
        kv::HeadlessBattle::releaseData();
        kv::BattleConfig::resetDefaults();
        f::ResourcePack::close(f::ResourcePack::SlotLive);
        f::ResourcePack::close(1);
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
        // The tests' states are locals and already destroyed here, so these statics could still
        // point at nodes of a dead tree.
        f::UINode::modalLayer = f::UINode::capturedNode = f::UINode::lastTouchedNode = nullptr;
        kvtest::GfxTest::TearDown();
    }
    // Clears to opaque black, renders the state once and reads the pixels back. It runs no update,
    // so the picture shows what the test's last update left.
    f::ImageBuffer frame(f::StateI& state)
    {
        f::gl().ClearColor(0, 0, 0, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        state.render();
        return kvtest::HeadlessGl::instance().readScreen();
    }

    flowtest::RecordingFlowServices services;
    flowtest::RecordingAlertPresenter alerts;
};

TEST_F(FlowScreensGolden, TheMaintenanceCountdown)
{
    kv::StateLogin login;
    login.load();
    login.enter(false);
    for (int i = 0; i < 4; ++i) {
        login.update(1.0f / 60.0f);
    }
    ASSERT_EQ(login.phase(), kv::StateLogin::WaitServer);
    // Written straight to the field, as if the server had changed it, so no call is recorded; the
    // login sees it at its next update.
    services.state = 8;
    login.update(1.0f / 60.0f);
    kv::SystemAlerts::onButton(0);
    login.update(0.5f);
    ASSERT_EQ(login.phase(), kv::StateLogin::Maintenance);
    EXPECT_TRUE(kvtest::matchesGolden(frame(login), "app/flow/golden/login_maintenance.png", {3, 0.003}));
    login.unload();
}

TEST_F(FlowScreensGolden, TheSearchWithItsEstimateAndATip)
{
    kv::StateGameMatchMake search;
    search.load();
    // A fixed seed, given before enter, keeps the tip the same from run to run; a golden picture
    // could not match a random one.
    search.seedTips(11);
    services.trophyCount = 250;
    search.enter(false);
    search.matchMakeDirectCallback(0, 12, 0);
    // A zero-length step runs the update without letting time pass, so elapsed time cannot shift
    // the picture.
    search.update(0.0f);
    EXPECT_TRUE(kvtest::matchesGolden(frame(search), "app/flow/golden/search.png", {3, 0.003}));
    search.exit(true);
    search.unload();
}

// Every tip, French ones being the longest, wraps inside the bubble's rest
// width: the bubble follows its text between its least size and that width.
TEST_F(FlowScreensGolden, TipsStayInsideTheBubblesSizeRule)
{
    ASSERT_TRUE(kv::Localization::load("/gen/lang/fr.bin", "/gen/lang/fr.bin", f::ResourcePack::SlotLive));
    kv::StateGameMatchMake search;
    search.load();
    search.seedTips(5);
    search.enter(false);
    const f::UINode* bubble = search.root()->findChild("BUBBLE", false);
    const f::UINode* text = bubble->findChild("BUBBLE_TEXT", false);
    ASSERT_NE(text, nullptr);
    float widest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        search.showNextTip();
        EXPECT_GE(bubble->w, 190.0f) << search.currentTip();
        EXPECT_LE(bubble->w, 380.0f) << search.currentTip();
        EXPECT_GE(bubble->h, 100.0f);
        // The text must leave 70 units of the bubble free: a bubble at the full 380 may hold a
        // text of at most 310, one at the least 190 a text of at most 120. The 0.001 absorbs float
        // rounding.
        EXPECT_LE(text->w + 70.0f, bubble->w + 1e-3f) << search.currentTip();
        widest = std::max(widest, bubble->w);
    }
    // A bubble stuck at 190 could pass the range checks above; this one fails unless at least one
    // tip widened it.
    EXPECT_GT(widest, 190.0f) << "the bubble follows the measured text";
    search.exit(true);
    search.unload();
}

}  // namespace
