// The menus' 3D: one step of a pre-match banner's 10 x 7 cloth (goal under
// 20 us). The chest scene, the chest widgets, the road and the reward token
// layers join here as they are built.
#include <benchmark/benchmark.h>

#include "visual/menu/FlagCloth.h"

namespace {

void BM_FlagClothStep(benchmark::State& state)
{
    kv::FlagCloth cloth;
    kv::FlagCloth::Parameters parameters;
    parameters.offset[0] = -29.6f;
    cloth.build(parameters);
    float anchor[3] = {-29.6f, -3.4f, 0.0f};
    int32_t frame = 0;
    for (auto _ : state) {
        // The slide moves the anchor as the pre-match state does.
        anchor[0] = -29.6f + 0.01f * static_cast<float>(frame++ % 2000);
        cloth.update(anchor, 1.0f / 60.0f);
        benchmark::DoNotOptimize(cloth.points().data());
    }
}
BENCHMARK(BM_FlagClothStep);

}  // namespace

#include "PackBenchSupport.h"
#include "visual/menu/RendererProgress.h"

namespace {

// A frame of the trophy road's figures without drawing: 20 leaders posed by
// their idle clips and 10 chest markers (goal under 0.5 ms).
void BM_ProgressRoadFrame(benchmark::State& state)
{
    if (!packbench::openSampleDataPack()) {
        state.SkipWithError("no sample data pack");
        return;
    }
    kv::StraightProgressRoad path(60);
    kv::RendererProgress road;
    road.start(&path, {25, 75, 150, 250, 400, 550, 700, 850, 1000, 1200}, {0, 400, 800, 1100}, 1);
    std::vector<kv::RendererProgress::Player> players;
    for (int32_t i = 0; i < 20; ++i) {
        kv::RendererProgress::Player p;
        p.identity = i + 1;
        p.trophies = 50 * i;
        p.name = "Player";
        players.push_back(p);
    }
    road.setPlayers(players);
    road.setLocalTrophies(600);
    for (auto _ : state) {
        road.advance(0, 59);
        benchmark::DoNotOptimize(road.entries().data());
    }
    road.stop();
}
BENCHMARK(BM_ProgressRoadFrame);

}  // namespace
