// The end of a battle on the dummy platform: one frame of the results state
// with eight deck cards, one of the tutorial bubble with a moving pointer over
// the battle screen, and one update of the challenge intro panel with four
// cards (goal: under 0.2 ms each).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

#include "app/core/MainApp.h"
#include "app/fight/StateProtoFootball.h"
#include "app/results/StateGameResults.h"
#include "app/states/StateRegistry.h"
#include "app/tutorial/ChallengeIntroPanel.h"
#include "app/tutorial/StateGameTutorialBubble.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/system/File.h"
// The test fixtures read the packs from the build folder.
#ifndef KV_BUILD_DATA_DIR
#define KV_BUILD_DATA_DIR KV_DEFAULT_DATA_DIR
#endif
#include "support/ModeBattle.h"

namespace {

// A local battle under the battle screen over the hub.
struct ResultsBenchScene {
    // Sets ready only when the data loaded, the battle screen exists and the match was prepared.
    // The early return still leaves a constructed object, so the destructor runs in that case too
    // and its calls must cope with a battle that never started.
    ResultsBenchScene()
    {
        char pattern[] = "/tmp/kv_bench_results_XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            home = pattern;
        }
        f::File::setUserDirectories(home.c_str(), home.c_str());
        f::setScreenSize(1334, 750, 1.0f);
        f::frameDeltaTime = 1.0f / 60.0f;
        app.init();
        std::string error;
        // battleScreen() is dereferenced further down, so the null check here is what guards those
        // lines. It comes after app.init() and after the data is loaded.
        ready = kv::HeadlessBattle::loadData(error) && kv::battleScreen() != nullptr;
        if (!ready) {
            return;
        }
        // The runner and the listener are connected before prepare, so events raised while the
        // match is being prepared already have somewhere to go.
        kv::battleRunner().start(&battle.match);
        battle.match.setListener(&kv::battleScreen()->battleListener());
        f::StateMachine::replace(kv::StateIdMain);
        f::StateMachine::push(kv::StateProtoFootball::Id, 0);
        battle.match.aiProfile = 40;
        ready = battle.prepare(2, 3) == kv::Match::PREPARE_OK;
        kv::battleScreen()->onBattleStarted(false);
        // Ten frames run here so that the work of opening the screens is not counted in a
        // benchmark's first timed frame.
        for (int i = 0; i < 10; ++i) {
            frame();
        }
    }
    // The match is a member and is destroyed only after this body, so it is still alive while the
    // app shuts down and the runner is stopped. The folder is deleted last, after the directory
    // override has been dropped.
    ~ResultsBenchScene()
    {
        app.deinit();
        kv::battleRunner().stop();
        kv::HeadlessBattle::releaseData();
        kv::BattleConfig::resetDefaults();
        f::File::setUserDirectories(nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    void frame()
    {
        app.update();
        app.render();
    }

    std::string home;
    // Declared before app, and so destroyed after it: the app never outlives the match its screen
    // listens to.
    battletest::ModeMatch battle;
    kv::MainApp app{2};
    bool ready = false;
};

void BM_ResultsFrameEightCards(benchmark::State& state)
{
    ResultsBenchScene scene;
    if (!scene.ready) {
        state.SkipWithError("the sample battle did not start");
        return;
    }
    scene.battle.match.endMatch();
    // The results state is looked for only after a frame has run, which gives the state machine a
    // chance to open it.
    scene.frame();
    kv::StateGameResults* results = kv::resultsState();
    if (results == nullptr || f::StateMachine::topStateId() != kv::StateGameResults::Id) {
        state.SkipWithError("the results did not open");
        return;
    }
    kv::ResultsRewards rewards;
    rewards.gold = 20;
    rewards.hasCardChanges = true;
    for (int32_t i = 0; i < 8; ++i) {
        // The second value runs from -3 to 4, so the eight cards cover negative, zero and positive
        // values.
        rewards.cards.push_back(kv::ResultsCardChange{i, i - 3});
    }
    results->setRewards(rewards, 0);
    // Plays the reward sequence through untimed, so that the loop below measures the settled
    // screen. The limit of 2000 frames, about 33 seconds at 1/60, keeps a sequence that never
    // finishes from hanging the run.
    for (int i = 0; i < 2000 && results->phase() != kv::StateGameResults::DonePhase; ++i) {
        scene.frame();
    }
    for (auto _ : state) {
        scene.frame();
    }
}
BENCHMARK(BM_ResultsFrameEightCards);

void BM_TutorialBubbleMovingPointer(benchmark::State& state)
{
    ResultsBenchScene scene;
    if (!scene.ready) {
        state.SkipWithError("the sample battle did not start");
        return;
    }
    // Changed before the bubble opens, so no timed frame runs at the battle's own speed.
    scene.battle.match.speed = 0;
    kv::StateGameTutorialBubble::show(1, 2);
    f::StateMachine::push(kv::StateGameTutorialBubble::Id, 1);
    for (auto _ : state) {
        scene.frame();
    }
}
BENCHMARK(BM_TutorialBubbleMovingPointer);

void BM_ChallengeIntroFourCards(benchmark::State& state)
{
    ResultsBenchScene scene;
    if (!scene.ready) {
        state.SkipWithError("the sample battle did not start");
        return;
    }
    // Advances the battle to tick 320 with updates alone, as nothing needs drawing yet. The bound
    // of 2000 ends the loop even if the tick stops advancing.
    for (int i = 0; i < 2000 && scene.battle.match.tick < 320; ++i) {
        scene.app.update();
    }
    scene.battle.match.speed = 0;
    kv::ChallengeIntroPanel& panel = kv::challengeIntroPanel();
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (auto _ : state) {
        // The panel ends by itself after a while, so it is started again whenever it is done or
        // inactive, which also covers the first iteration. The restart is kept out of the timing.
        if (panel.isDone() || !panel.active()) {
            state.PauseTiming();
            panel.finish(scene.battle.match);
            panel.show(scene.battle.match, 0, "Subject", "Text", "Sub", colour, 5.0f);
            state.ResumeTiming();
        }
        // The panel is stepped directly and app.update() is left out, so an iteration costs one
        // panel update plus one render of the whole app.
        panel.update(scene.battle.match, 1.0f / 60.0f);
        scene.app.render();
    }
    // The panel is reached by reference and is not part of the scene, so it is finished here while
    // the match it was shown for still exists.
    panel.finish(scene.battle.match);
}
BENCHMARK(BM_ChallengeIntroFourCards);

}  // namespace
