// One frame of the hub on the dummy graphics platform with its resource and
// navigation bars, the fly-in and reward tokens flying over it. Goal (the
// whole hub frame): under 0.2 ms; the main screen's 0.1 s chest refresh
// alone (slots, free and crown panels): under 50 us.

#include <benchmark/benchmark.h>

#include "HubBenchSupport.h"
#include "online/web/WebProfile.h"
#include "screens/main/ChestManager.h"
#include "screens/bars/ResourceFlyIn.h"
#include "visual/world/Rewards.h"

namespace {

// With gains, 50 gold and 3 trophies set off every second: tokens are
// always in the air and counters always moving.
void hubFrames(benchmark::State& state, bool gains)
{
    hubbench::HubBenchHome home(true);
    // The tokens fly through the particle side (the dummy platform installs
    // no battle visuals, which would set it).
    kv::setRewardFlightSink(&kv::particleRewardFlight());
    int frame = 0;
    for (auto _ : state) {
        if (gains && frame++ % 60 == 0) {
            kv::resourceFlyIn().setSourceToCentre();
            kv::resourceFlyIn().flyIn(1, 50);
            kv::resourceFlyIn().addTrophies(3, true);
        }
        home.app.update();
        home.app.render();
    }
    state.counters["flying"] = kv::countRewardsInFlight(1);

    kv::setRewardFlightSink(nullptr);
    kv::webProfile().flags = 0;
}

void BM_HubFrameAtRest(benchmark::State& state) { hubFrames(state, false); }
BENCHMARK(BM_HubFrameAtRest);

void BM_HubFrameWithRewardsFlying(benchmark::State& state) { hubFrames(state, true); }
BENCHMARK(BM_HubFrameWithRewardsFlying);

// What the chest manager redoes every tenth of a second on the hub: both
// chest panels and the four slots with their timers and costs.
void BM_HubChestRefresh(benchmark::State& state)
{
    hubbench::HubBenchHome home(true);
    for (auto _ : state) {
        kv::chestManager().refreshPanels();
    }
    kv::webProfile().flags = 0;
}
BENCHMARK(BM_HubChestRefresh);

}  // namespace
