// The hub on the dummy graphics platform: one update and render with its six
// stand-in pages, and its flag steps with nothing raised.
// Targets: a hub frame under 0.3 ms; the flag steps under 1 us.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

#include "app/core/MainApp.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/system/File.h"
#include "menus/hub/StateMain.h"
#include "online/web/WebProfile.h"
#include "platform/shell/AppInterface.h"

namespace {

struct HubBenchHome {
    HubBenchHome()
    {
        char pattern[] = "/tmp/kv_bench_hub_XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path = pattern;
        }
        f::File::setUserDirectories(path.c_str(), path.c_str());
        f::setScreenSize(1334, 750, 1.0f);
        f::frameDeltaTime = 1.0f / 60.0f;
        app.init();
        f::StateMachine::replace(kv::StateMain::Id);
        // The load's start-up requests are taken by the first frames.
        for (int i = 0; i < 5; ++i) {
            app.update();
        }
    }
    ~HubBenchHome()
    {
        app.deinit();
        f::File::setUserDirectories(nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
    kv::MainApp app{2};
};

void BM_HubFrame(benchmark::State& state)
{
    HubBenchHome home;
    for (auto _ : state) {
        home.app.update();
        home.app.render();
    }
}
BENCHMARK(BM_HubFrame);

void BM_HubFlagStepsWithNothingRaised(benchmark::State& state)
{
    HubBenchHome home;
    kv::StateMain* hub = kv::StateMain::instance();
    kv::webProfile().flags = 0;
    for (auto _ : state) {
        hub->runFlagSteps(1.0f / 60.0f);
        benchmark::DoNotOptimize(hub->pendingBattle());
    }
}
BENCHMARK(BM_HubFlagStepsWithNothingRaised);

}  // namespace
