// Whole battles of the sample data in the headless runner: distinct seeds
// of the default AI and of random players, each kind's median multiple of
// real time (goal: 1000x or more) with the share in world steps, the
// checksum's cost per tick and the process's peak memory.
#include "BattleBenchSupport.h"
#include "battle/match/Match.h"
#include "battle/runner/HeadlessBattle.h"
#include "battle/world/CatalogueResources.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/system/Clock.h"
#include "physics/common/b2Timer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <sys/resource.h>


namespace {

bool battleBenchData()
{
    return battlebench::loadBattleData();
}

double battleMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0);
}

// Battles of seeds 1..N of one kind, each timed alone in processor time of
// this thread: the median, slowest and fastest multiple of real time, and
// the share of the time spent in world steps (the rest is units, AI, the
// checksum and the battle's own bookkeeping). The "net" figures leave each
// battle's set-up out and split its ticks into physics steps, units and
// rules, the players' thinking and the checksum (medians of the battles).
void BM_Battles(benchmark::State& state, kv::HeadlessBattleOptions::Players players)
{
    if (!battleBenchData()) {
        state.SkipWithError("sample packs did not load");
        return;
    }
    const int seeds = static_cast<int>(state.range(0));
    std::vector<double> realtime;
    std::vector<double> physicsShare;
    std::vector<double> netRealtime, netPhysics, netUnits, netAi, netChecksum;
    int64_t ticks = 0, plays = 0;
    for (auto _ : state) {
        for (int seed = 1; seed <= seeds; ++seed) {
            kv::HeadlessBattleOptions options;
            options.seed = static_cast<uint32_t>(seed);
            options.players = players;
            options.timed = true;
            b2StepClock::SetRunning(true);
            const double start = getThreadCpuSeconds();
            const kv::HeadlessBattleResult r = kv::HeadlessBattle::run(options);
            const double spent = getThreadCpuSeconds() - start;
            b2StepClock::SetRunning(false);
            benchmark::DoNotOptimize(r.checksumDigest);
            ticks += r.ticks;
            plays += r.plays;
            realtime.push_back(static_cast<double>(r.ticks) / 60.0 / spent);
            physicsShare.push_back(static_cast<double>(b2StepClock::Nanoseconds()) * 1e-9 / spent);
            const kv::HeadlessBattleTiming& t = r.timing;
            if (t.ticks > 0.0) {
                netRealtime.push_back(static_cast<double>(r.ticks) / 60.0 / t.ticks);
                netPhysics.push_back(t.physics / t.ticks);
                netUnits.push_back(t.unitsAndRules() / t.ticks);
                netAi.push_back(t.ai / t.ticks);
                netChecksum.push_back(t.checksum / t.ticks);
            }
        }
    }
    state.counters["battles"] = static_cast<double>(realtime.size());
    state.counters["ticks/battle"] = static_cast<double>(ticks) / static_cast<double>(realtime.size());
    state.counters["plays/battle"] = static_cast<double>(plays) / static_cast<double>(realtime.size());
    state.counters["x realtime median"] = battleMedian(realtime);
    state.counters["x realtime min"] = *std::min_element(realtime.begin(), realtime.end());
    state.counters["x realtime max"] = *std::max_element(realtime.begin(), realtime.end());
    state.counters["ticks/s median"] = battleMedian(realtime) * 60.0;
    state.counters["physics share"] = battleMedian(physicsShare);
    state.counters["net x realtime median"] = battleMedian(netRealtime);
    state.counters["net ticks/s median"] = battleMedian(netRealtime) * 60.0;
    state.counters["net physics"] = battleMedian(netPhysics);
    state.counters["net units+rules"] = battleMedian(netUnits);
    state.counters["net AI"] = battleMedian(netAi);
    state.counters["net checksum"] = battleMedian(netChecksum);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK_CAPTURE(BM_Battles, default_ai, kv::HeadlessBattleOptions::DEFAULT_AI)
    ->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Battles, random_players, kv::HeadlessBattleOptions::RANDOM_ONLINE)
    ->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(1);

// Three battles of the default AI, seeds 1 to 3 (the installed Google
// Benchmark reads state.iterations() as 0 inside the loop, so the seed
// counts on its own).
void BM_FullBattle(benchmark::State& state)
{
    if (!battleBenchData()) {
        state.SkipWithError("sample packs did not load");
        return;
    }
    int64_t ticks = 0;
    uint32_t seed = 0;
    for (auto _ : state) {
        kv::HeadlessBattleOptions options;
        options.seed = ++seed;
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
