// Headless GL with the packs, the sample battle data, the English texts, the
// main font and the UI definitions, at 320 x 180 pixels showing a screen's
// 1364 x 767 UI units: what the app screens' golden pictures are drawn on.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "visual/resources/UnitResources.h"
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
#include "screens/UICard.h"
#include "support/gfx/GfxTestFixture.h"

namespace apptest {

class UiGoldenTest : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        // A test before may have left toon ramps held: they go before the
        // engine's reset frees every texture under them.
        kv::UnitResources::shutdown();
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
        f::setScreenSize(kvtest::HeadlessGl::kWidth, kvtest::HeadlessGl::kHeight, kUiScale);
        f::g_gfxState->disableScissor();
        f::installMainFontLoader();
        f::mainFont().iconRenderer = nullptr;
        ASSERT_TRUE(f::mainFont().load("/font/default_efigs.png", "/gen/font/default_efigs.fm", 1, 2, 6));
        f::Ui::initDefs();
        f::Ui::useTextureCacheForDefs();
        ASSERT_TRUE(f::Ui::loadDefs("/ui/uiDefs.txt", &f::mainFont()));
        kv::UICard::loadCardFrames();  // as the application after its definitions
    }
    void TearDown() override
    {
        kv::battleRunner().stop();
        kv::UICard::clearCardFrames();
        f::Ui::freeDefs();
        f::mainFont().unload();
        f::Draw2D::shutdown();
        // Its toon ramps go before the cache frees every texture under them.
        kv::UnitResources::shutdown();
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
    // Clears to the tests' green before a screen draws over it.
    // As the application starts each frame (3-D widgets test depth).
    static void clearFrame()
    {
        f::gl().ClearColor(0.2f, 0.35f, 0.25f, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // A UI tree drawn over the cleared frame, read back.
    f::ImageBuffer drawnTree(f::UINode* root)
    {
        clearFrame();
        f::Draw2D::begin(13, kUiScale);
        f::UINode::render(root, f::Matrix4::identity(), 1, 1, 1, 1);
        f::Draw2D::end();
        return readScreen();
    }
    static constexpr float kUiScale = 767.0f / 180.0f;
};

}  // namespace apptest
