// The battle screen on the dummy platform: one update and render with its
// HUD and the overlays of 40 units (goal: under 0.3 ms), and the per-tick
// pass over 8 launches waiting for mana (reported).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

#include "app/core/MainApp.h"
#include "app/fight/StateProtoFootball.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/system/File.h"
#include "app/states/StateRegistry.h"
// The test fixtures read the packs from the build folder.
#ifndef KV_BUILD_DATA_DIR
#define KV_BUILD_DATA_DIR KV_DEFAULT_DATA_DIR
#endif
#include "support/ModeBattle.h"

namespace {

// The application on the dummy platform with a running local battle under
// the battle screen (the battle itself held still: speed 0).
struct FightBenchScene {
    FightBenchScene()
    {
        char pattern[] = "/tmp/kv_bench_fight_XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            home = pattern;
        }
        f::File::setUserDirectories(home.c_str(), home.c_str());
        f::setScreenSize(1334, 750, 1.0f);
        f::frameDeltaTime = 1.0f / 60.0f;
        app.init();
        std::string error;
        ready = kv::HeadlessBattle::loadData(error);
        screen = kv::battleScreen();
        if (!ready || screen == nullptr) {
            return;
        }
        kv::battleRunner().start(&battle.match);
        battle.match.setListener(&screen->battleListener());
        f::StateMachine::replace(kv::StateIdMain);
        f::StateMachine::push(kv::StateProtoFootball::Id, 0);
        battle.match.aiProfile = 40;
        ready = battle.prepare(2, 3) == kv::Match::PREPARE_OK;
        screen->onBattleStarted(false);
        for (int i = 0; i < 500 && battle.match.state != kv::Match::RUNNING; ++i) {
            app.update();
        }
        for (int i = 0; i < 300; ++i) {
            app.update();
        }
        battle.match.speed = 0;
    }
    ~FightBenchScene()
    {
        if (battle.match.units != nullptr) {
            auto& list = battle.match.units->units();
            for (const auto& unit : extra) {
                list.erase(std::remove(list.begin(), list.end(), unit.get()), list.end());
            }
        }
        app.deinit();
        kv::battleRunner().stop();
        kv::HeadlessBattle::releaseData();
        kv::BattleConfig::resetDefaults();
        f::File::setUserDirectories(nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    // Hurt units of both sides until the match holds count.
    void addUnits(size_t count)
    {
        auto& list = battle.match.units->units();
        for (int i = 0; list.size() < count; ++i) {
            auto unit = std::make_unique<kv::GameObject>();
            unit->unitType = static_cast<int8_t>(i % 8);
            unit->side = static_cast<int8_t>(i % 2);
            unit->level = static_cast<int8_t>(i % 12);
            unit->health = 1000;
            unit->transform.position[0] = static_cast<float>(i % 20) - 10.0f;
            list.push_back(unit.get());
            extra.push_back(std::move(unit));
        }
    }

    std::string home;
    battletest::ModeMatch battle;
    kv::MainApp app{2};
    kv::StateProtoFootball* screen = nullptr;
    std::vector<std::unique_ptr<kv::GameObject>> extra;
    bool ready = false;
};

void BM_BattleScreenFrame40Units(benchmark::State& state)
{
    FightBenchScene scene;
    if (!scene.ready) {
        state.SkipWithError("the sample battle did not start");
        return;
    }
    scene.addUnits(40);
    for (auto _ : state) {
        scene.app.update();
        scene.app.render();
    }
}
BENCHMARK(BM_BattleScreenFrame40Units);

void BM_PendingPlayPass8(benchmark::State& state)
{
    FightBenchScene scene;
    if (!scene.ready) {
        state.SkipWithError("the sample battle did not start");
        return;
    }
    kv::Match& match = scene.battle.match;
    kv::MatchPlayer& me = match.players[match.localPlayer];
    int32_t hand[4];
    std::copy(me.deck.hand, me.deck.hand + 4, hand);
    // Eight launches reserved through the touch path, one card at a time.
    for (int i = 0; i < 8; ++i) {
        std::copy(hand, hand + 4, me.deck.hand);
        scene.screen->selectCardSlot(i % 4);
        me.mana = kv::MatchPlayer::unitManaCost(me.deck.hand[i % 4]) - 1;
        scene.screen->touchDown(1, 400, 400, 1.0f);
        scene.screen->touchUp(1, 380 - i, 420);
    }
    me.mana = -1000000;  // all held back: the pass looks at every record
    if (scene.screen->pendingPlays().size() != 8) {
        state.SkipWithError("the launches were not queued");
        return;
    }
    for (auto _ : state) {
        scene.screen->processPendingPlays();
        benchmark::DoNotOptimize(scene.screen->pendingPlays().size());
    }
}
BENCHMARK(BM_PendingPlayPass8);

}  // namespace
