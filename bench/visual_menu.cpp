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
