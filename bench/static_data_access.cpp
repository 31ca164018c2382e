// Figures of the static-data formulas over the sample rule set: the diamond
// cost of an amount, and the block search for the amount a number of
// diamonds buys (best case and a value no amount costs, which searches every
// block).
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/data/tables/LogicStaticData.h"

#include <benchmark/benchmark.h>

namespace {

bool loadSample(benchmark::State& state)
{
    if (f::ResourcePack::open("live.bin", f::ResourcePack::SlotLive) != 0) {
        state.SkipWithError("live.bin not found in the bundle directory");
        return false;
    }
    const bool loaded = LogicStaticData::load();
    f::ResourcePack::close(f::ResourcePack::SlotLive);
    if (!loaded) {
        state.SkipWithError(LogicStaticData::getLoadError());
    }
    return loaded;
}

void BM_ResourceDiamondCost(benchmark::State& state)
{
    if (!loadSample(state)) {
        return;
    }
    int32_t amount = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LogicStaticData::getResourceDiamondCost(amount));
        amount = amount < 2000000 ? amount + 7 : 0;
    }
    LogicStaticData::unload();
}
BENCHMARK(BM_ResourceDiamondCost);

void BM_ResourceAmountForDiamonds(benchmark::State& state)
{
    if (!loadSample(state)) {
        return;
    }
    const int32_t diamonds = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LogicStaticData::getResourceAmountForDiamonds(diamonds));
    }
    LogicStaticData::unload();
}
BENCHMARK(BM_ResourceAmountForDiamonds)->Arg(60)->Arg(40000)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
