// Figures of the static-data formulas over the sample rule set: the diamond
// cost of an amount, and the block search for the amount a number of
// diamonds buys (best case and a value no amount costs, which searches every
// block).
#include "RulesBenchSupport.h"

#include "foundation/data/tables/LogicStaticData.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ResourceDiamondCost(benchmark::State& state)
{
    if (!rulesbench::loadSampleRules(state)) {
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
    if (!rulesbench::loadSampleRules(state)) {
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
