#pragma once

// kv::MainApp on a real GL ES context (EGL on llvmpipe, 320 x 180) with a
// local battle against the built-in opponent under the battle screen.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/MainApp.h"
#include "app/fight/StateProtoFootball.h"
#include "app/flow/StateGamePreMatch.h"
#include "app/platform/AppClientSeams.h"
#include "app/states/StateRegistry.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "battle/runner/HeadlessBattle.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UINode.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/File.h"
#include "online/web/WebProfile.h"
#include "screens/bars/ResourceFlyIn.h"
#include "support/ModeBattle.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/world/BattleWorld.h"

namespace apptest {

class AppFrameFixture : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        char pattern[] = "/tmp/kv_appframe_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        f::frameDeltaTime = 1.0f / 60.0f;
        // The hub's words and the bar's gains are process-wide: an earlier
        // test's requests open no popup over this test's hub, and its gains
        // do not fly here.
        kv::webProfile().flags = 0;
        kv::appHubScreen().takeSecondRefresh();
        kv::resourceFlyIn().reset();
    }
    void TearDown() override
    {
        if (m_app != nullptr && m_app->initialised()) {
            m_app->deinit();
        }
        m_app.reset();
        kv::battleRunner().stop();
        // A start from side 1 leaves the runner's side for the next battle.
        kv::setLocalPlayerIndex(0);
        kv::setNextBattleMode(0);
        kv::Localization::clear();
        kv::HeadlessBattle::releaseData();
        kv::BattleConfig::resetDefaults();
        f::File::setBundleDirectory(nullptr);
        f::File::setUserDirectories(nullptr, nullptr);
        f::UINode::modalLayer = f::UINode::capturedNode = f::UINode::lastTouchedNode = nullptr;
        std::filesystem::remove_all(m_home);
        kvtest::GfxTest::TearDown();
    }

    void startApp(int32_t graphicsKind)
    {
        m_app = std::make_unique<kv::MainApp>(graphicsKind);
        m_app->init();
        ASSERT_TRUE(m_app->initialised());
        std::string error;
        ASSERT_TRUE(kv::HeadlessBattle::loadData(error)) << error;
        ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", nullptr, 4));
    }
    void frame(bool draw = true)
    {
        m_app->update();
        if (draw) {
            m_app->render();
        }
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            frame(true);
        }
    }

    // A battle against the built-in opponent under the battle screen, the
    // visual world attached before the level loads (as the app's battles).
    // With preMatch the pre-match state covers the screen while the level
    // loads, as a preset battle's start leaves it. Four players: the
    // partners play the decks of the other side's players.
    kv::StateProtoFootball* startLocalBattle(uint32_t seed, int32_t aiProfile = 40, bool preMatch = false,
                                             int32_t players = 2)
    {
        kv::Match& m = m_battle.match;
        m.setUnitSystem(&m_battle.units);
        m.setResources(&m_battle.resources);
        m.mode = 2;
        m.aiProfile = aiProfile;
        m.settings.seedOverride = static_cast<int32_t>(seed);
        // The hub is below before the battle takes the world (it stops the
        // hub's arena); the side a test chose outlives the arena's start.
        const int32_t localIndex = kv::getLocalPlayerIndex();
        f::StateMachine::replace(kv::StateIdMain);
        kv::setLocalPlayerIndex(localIndex);
        m.start(false, false);
        kv::battleRunner().start(&m);
        f::StateMachine::push(kv::StateProtoFootball::Id, 0);
        if (preMatch) {
            f::StateMachine::push(kv::StateGamePreMatch::Id, 1);
        }
        m.setOptions(players, seed, 2, -1, 0, -1);
        const kv::Match::PlayerLevelRecord levels[4] = {{3, nullptr}, {3, nullptr}, {3, nullptr}, {3, nullptr}};
        m.setPlayerLevels(levels, players);
        int32_t decks[4][8];
        for (int32_t p = 0; p < 4; ++p) {
            const int32_t* own = m_battle.decks[p == 0 || p == 3 ? 0 : 1];
            std::copy(own, own + 8, decks[p]);
        }
        m.setDecks(&decks[0][0], players);
        EXPECT_EQ(m.prepareLevel(kv::BattleConfig::getCountDownSeconds() * 60), kv::Match::PREPARE_OK);
        kv::StateProtoFootball* screen = kv::battleScreen();
        EXPECT_EQ(f::StateMachine::topState() == screen, !preMatch);
        screen->onBattleStarted(false);
        return screen;
    }
    // Frames (drawn near the end only: the first frames are the slow ones
    // under the sanitizers) until the battle runs at the tick.
    void runToTick(int32_t tick)
    {
        for (int i = 0; i < 4000 && m_battle.match.tick < tick; ++i) {
            frame(tick - m_battle.match.tick < 30);
        }
        ASSERT_EQ(m_battle.match.state, kv::Match::RUNNING) << "tick " << m_battle.match.tick << " top "
                                                            << f::StateMachine::topStateId();
    }

    std::string m_home;
    std::unique_ptr<kv::MainApp> m_app;
    battletest::ModeMatch m_battle;
};

}  // namespace apptest
