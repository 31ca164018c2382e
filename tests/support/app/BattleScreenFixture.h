// The application object with the sample data and the English texts, and a
// local battle against the built-in opponent under the battle screen over the
// hub: what the battle screen's, results' and tutorials' tests start from.
// Base is ::testing::Test or a ::testing::TestWithParam<...>.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/MainApp.h"
#include "app/fight/FightSling.h"
#include "app/fight/FightSound.h"
#include "app/fight/StateProtoFootball.h"
#include "screens/battle/Emojis.h"
#include "app/states/StateRegistry.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/File.h"
#include "support/ModeBattle.h"
#include "visual/world/BattleViewState.h"

namespace apptest {

template <class Base = ::testing::Test>
class BattleScreenFixture : public Base {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kv_screen_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
        f::setScreenSize(1334, 750, 1.0f);
        f::frameDeltaTime = 1.0f / 60.0f;
        app.init();
        std::string error;
        ASSERT_TRUE(kv::HeadlessBattle::loadData(error)) << error;
        ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", nullptr, 4));
        kv::setFightSoundRecorder(&sounds);
        kv::setFightSling(&sling);
        screen = kv::battleScreen();
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override
    {
        if (app.initialised()) {
            app.deinit();
        }
        kv::battleRunner().stop();
        kv::battleViewState().mirrored = false;
        // An emoji popup left open is shared with the next screen's.
        kv::Emojis::clearReceived();
        kv::setFightSoundRecorder(nullptr);
        kv::setFightSling(nullptr);
        kv::setFightSelectionSounds(nullptr, 0);
        kv::Localization::clear();
        kv::HeadlessBattle::releaseData();
        kv::BattleConfig::resetDefaults();
        f::File::setUserDirectories(nullptr, nullptr);
        if (!m_home.empty()) {
            std::filesystem::remove_all(m_home);
        }
    }

    // The runner holds the match and the screen is entered over the hub
    // (where leaving returns to); the level is not prepared yet.
    void enterBattleScreen()
    {
        kv::battleRunner().start(&battle.match);
        battle.match.setListener(&screen->battleListener());
        f::StateMachine::replace(kv::StateIdMain);
        f::StateMachine::push(kv::StateProtoFootball::Id, 0);
        ASSERT_EQ(f::StateMachine::topState(), screen);
    }
    // A battle against an opponent of the ladder (profile 40: timed) starts.
    void startLocalBattle(int32_t aiProfile = 40, uint32_t seed = 5)
    {
        enterBattleScreen();
        battle.match.aiProfile = aiProfile;
        ASSERT_EQ(battle.prepare(2, seed), kv::Match::PREPARE_OK);
        screen->onBattleStarted(false);
    }
    // Frames without drawing.
    void updates(int count)
    {
        for (int i = 0; i < count; ++i) {
            app.update();
        }
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            app.update();
            app.render();
        }
    }
    void tap(int32_t id, int32_t x, int32_t y)
    {
        app.touchBegan(id, x, y, 1.0f);
        app.touchEnded(id, x, y);
    }
    int32_t soundCount(int32_t index) const
    {
        return static_cast<int32_t>(std::count_if(sounds.begin(), sounds.end(),
                                                  [index](const kv::FightSoundCall& c) { return c.index == index; }));
    }

    std::vector<kv::FightSoundCall> sounds;
    kv::FightSling sling;
    battletest::ModeMatch battle;
    kv::MainApp app{2};
    kv::StateProtoFootball* screen = nullptr;
    std::string m_home;
};

}  // namespace apptest
