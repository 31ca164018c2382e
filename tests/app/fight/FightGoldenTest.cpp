// The battle screen's interface and HUD drawn headless over a cleared frame
// at a fixed tick of a seeded local battle, against its golden picture.
#include <gtest/gtest.h>

#include <string>

#include "app/fight/StateProtoFootball.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "battle/runner/HeadlessBattle.h"
#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "support/ModeBattle.h"
#include "support/gfx/GfxTestFixture.h"
#include "support/gfx/GoldenImage.h"

namespace {

class FightGoldenFixture : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0);
        ASSERT_EQ(f::ResourcePack::open("live.bin", 4), 0);
        std::string error;
        ASSERT_TRUE(kv::HeadlessBattle::loadData(error)) << error;
        ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", nullptr, 4));
        startGraphics(0, true);
        f::Draw2D::init();
        // 320 x 180 pixels showing the screen's 1364 x 767 UI units.
        f::setScreenSize(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, kUiScale);
        f::g_gfxState->disableScissor();
        f::installMainFontLoader();
        f::mainFont().iconRenderer = nullptr;
        ASSERT_TRUE(f::mainFont().load("/font/default_efigs.png", "/gen/font/default_efigs.fm", 1, 2, 6));
        f::Ui::initDefs();
        f::Ui::useTextureCacheForDefs();
        ASSERT_TRUE(f::Ui::loadDefs("/ui/uiDefs.txt", &f::mainFont()));
    }
    void TearDown() override
    {
        kv::battleRunner().stop();
        f::Ui::freeDefs();
        f::mainFont().unload();
        f::Draw2D::shutdown();
        f::GfxCache::clearAll();
        kv::Localization::clear();
        kv::HeadlessBattle::releaseData();
        kv::BattleConfig::resetDefaults();
        for (int slot : {4, 1, 0}) {
            f::ResourcePack::close(slot);
        }
        f::File::setBundleDirectory(nullptr);
        f::UINode::modalLayer = f::UINode::capturedNode = f::UINode::lastTouchedNode = nullptr;
        kvtest::GfxTest::TearDown();
    }
    static constexpr float kUiScale = 767.0f / 180.0f;
};

TEST_F(FightGoldenFixture, InterfaceAndHudAtAFixedTickMatchTheirGolden)
{
    battletest::ModeMatch battle;
    kv::StateProtoFootball screen;
    kv::battleRunner().start(&battle.match);
    battle.match.setListener(&screen.battleListener());
    screen.load();
    screen.enter(false);
    battle.match.aiProfile = 40;
    ASSERT_EQ(battle.prepare(2, 11), kv::Match::PREPARE_OK);
    screen.onBattleStarted(false);
    for (int frame = 0; frame < 420; ++frame) {
        screen.update(1.0f / 60.0f);
        // Drawing advances the cards' pop-in scale.
        if (frame >= 360) {
            screen.render();
        }
    }
    ASSERT_EQ(battle.match.state, kv::Match::RUNNING);
    const auto* background = dynamic_cast<const f::UINodeItemSprite*>(screen.slot(0).background);
    ASSERT_NE(background, nullptr);
    ASSERT_NE(f::Ui::findAtlas("UI:Menu"), nullptr);
    EXPECT_EQ(background->atlas, f::Ui::findAtlas("UI:Menu"));
    screen.selectCardSlot(2);
    screen.update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(background->scale, 1.0f);

    f::gl().ClearColor(0.2f, 0.35f, 0.25f, 1);
    f::gl().Clear(GL_COLOR_BUFFER_BIT);
    screen.render();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/fight/golden/battle_screen.png", {3, 0.003}));
    screen.exit(true);
    screen.unload();
}

}  // namespace
