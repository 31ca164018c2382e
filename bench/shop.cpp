// Shop days: one generated day per seed, and a year of successive days as
// the debug action steps them (queue refills included), on a home part-way
// through the arenas.
#include "support/FakeShopHome.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/resources/ResourcePack.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Times shop generation on a sample home, either a single day per iteration or a year of days in
// sequence. Both benchmarks first call loadRules, which opens the pack and only then loads the
// static tables, because the tables are read from it. If either step fails, the run is skipped and
// nothing is generated.
bool loadRules(benchmark::State& state)
{
    if (f::ResourcePack::open("live.bin", f::ResourcePack::SlotLive) != 0 || !LogicStaticData::load()) {
        state.SkipWithError("the sample rules of live.bin could not be loaded");
        return false;
    }
    return true;
}

void BM_ShopGenerateDay(benchmark::State& state)
{
    if (!loadRules(state)) {
        return;
    }
    FakeShopHome home;
    shoptest::setUpSampleHome(home);
    int32_t seed = 1;
    for (auto _ : state) {
        // The last argument cycles through 1 to 7: seed 6 gives 7 and seed 7 gives 1.
        home.shop().generateShop(&home, seed, 1 + seed % 7);
        ++seed;
        benchmark::DoNotOptimize(home.shop().getCycleItems().size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShopGenerateDay);

void BM_ShopYearOfDays(benchmark::State& state)
{
    if (!loadRules(state)) {
        return;
    }
    for (auto _ : state) {
        // A fresh home per iteration makes every year start from the same state; its set-up is
        // part of the measured time.
        FakeShopHome home;
        shoptest::setUpSampleHome(home);
        home.shop().generateShop(&home, 12345, 1);
        for (int32_t day = 0; day < 365; ++day) {
            home.shop().fastForward(&home.avatar(), 86400, 1700000000 + day * 86400);
            shoptest::nextShopDay(home);
        }
        benchmark::DoNotOptimize(home.shop().getShopSeed());
    }
    // Counts days, not years, so the rate reads as days per second.
    state.SetItemsProcessed(state.iterations() * 365);
}
BENCHMARK(BM_ShopYearOfDays)->Unit(benchmark::kMillisecond);

} // namespace
