// The hub on the dummy graphics platform: one update and render with its six
// stand-in pages, and its flag steps with nothing raised.
// Targets: a hub frame under 0.3 ms; the flag steps under 1 us.

#include <benchmark/benchmark.h>

#include "HubBenchSupport.h"
#include "menus/hub/StateMain.h"
#include "online/web/WebProfile.h"

namespace {

using hubbench::HubBenchHome;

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
