// A whole 3-minute battle of the sample data in the headless runner (both
// sides played at random, sudden death to the end): ticks per second, the
// multiple of real time (goal: 1000x or more), the checksum's cost per tick
// and the process's peak memory.
#include "BattleBenchSupport.h"
#include "battle/match/Match.h"
#include "battle/runner/HeadlessBattle.h"
#include "battle/world/CatalogueResources.h"
#include "foundation/battleconfig/BattleConfig.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>


namespace {

bool battleBenchData()
{
    return battlebench::loadBattleData();
}

void BM_FullBattle(benchmark::State& state)
{
    if (!battleBenchData()) {
        state.SkipWithError("sample packs did not load");
        return;
    }
    int64_t ticks = 0;
    for (auto _ : state) {
        kv::HeadlessBattleOptions options;
        options.seed = static_cast<uint32_t>(state.iterations() + 1);
        const kv::HeadlessBattleResult r = kv::HeadlessBattle::run(options);
        benchmark::DoNotOptimize(r.checksumDigest);
        ticks += r.ticks;
    }
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["x realtime"] =
        benchmark::Counter(static_cast<double>(ticks) / 60.0, benchmark::Counter::kIsRate);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_FullBattle)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Checksum(benchmark::State& state)
{
    if (!battleBenchData()) {
        state.SkipWithError("sample packs did not load");
        return;
    }
    static kv::CatalogueResources resources;
    kv::Match match;
    match.setResources(&resources);
    match.start(false, true);
    match.setOptions(2, 1, 0, -1, 0, -1);
    const kv::Match::PlayerLevelRecord levels[2] = {{1, nullptr}, {1, nullptr}};
    match.setPlayerLevels(levels, 2);
    const int32_t decks[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    match.setDecks(decks, 2);
    match.prepareLevel(60);
    for (int i = 0; i < 120; ++i) {
        match.update(0.0f);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(match.getChecksum());
    }
}
BENCHMARK(BM_Checksum);

} // namespace
