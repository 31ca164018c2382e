// The economy without a server over the sample rule set: rewards generated
// for one chest on a played-in home, and three simulated years of a new
// player's life (the whole logic under load: every chest, upgrade, request,
// donation and battle result goes through the home's commands).
#include "RulesBenchSupport.h"
#include "support/ScriptedHome.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/chests/LogicChestRewardGenerator.h"
#include "logic/chests/LogicRewardBundle.h"
#include "logic/home/LogicGameHome.h"
#include "logic/sim/LogicProgressSimulator.h"
#include "logic/time/LogicMinuteClock.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class BenchMinuteClock final : public LogicMinuteClock {
public:
    int32_t getCurrentMinute() const override { return 0; }
};

// One chest per iteration, cycling through the battle chest types 1..18 and
// the arenas, each with its own seed.
void BM_ChestRewards(benchmark::State& state)
{
    if (!rulesbench::loadSampleRules(state)) {
        return;
    }
    std::unique_ptr<LogicClientAvatar> avatar(LogicClientAvatar::createNewAvatar());
    auto home = std::make_unique<LogicGameHome>();
    home->setAvatar(avatar.get());
    if (!hometest::scriptHome(*home, *avatar)) {
        state.SkipWithError("the scripted home was refused");
        return;
    }
    const BenchMinuteClock clock;
    const LogicChestRewardGenerator generator(clock);
    int32_t n = 0;
    for (auto _ : state) {
        const LogicChest chest(1, 1 + n % 18, n % 22);
        std::unique_ptr<LogicRewardBundle> bundle(generator.generateRewards(chest, n * 7919, *home));
        benchmark::DoNotOptimize(bundle->getGold());
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
    home.reset();
    LogicStaticData::unload();
}
BENCHMARK(BM_ChestRewards);

// One three-year run per iteration, with the standard behaviour (52 % won,
// 12 battles and 3 donations a day, 6 hours of sleep, in a clan).
void BM_ThreeYearProgress(benchmark::State& state)
{
    if (!rulesbench::loadSampleRules(state)) {
        return;
    }
    int32_t battles = 0;
    for (auto _ : state) {
        std::unique_ptr<LogicClientAvatar> avatar(LogicClientAvatar::createNewAvatar());
        auto home = std::make_unique<LogicGameHome>();
        home->setAvatar(avatar.get());
        LogicProgressSimulator simulator(*home);
        simulator.setRandomSeed(2027);
        simulator.setWinRate(52);
        simulator.setBattlesPerDay(12);
        simulator.setDonationsPerDay(3);
        simulator.setSleepHours(6);
        simulator.setInClan(true);
        simulator.resetToNewPlayer();
        simulator.run(LogicProgressSimulator::THREE_YEARS_SECONDS);
        battles = simulator.getBattleCount();
        home->destruct();
    }
    const double days = static_cast<double>(LogicProgressSimulator::THREE_YEARS_SECONDS) /
                        LogicProgressSimulator::SECONDS_PER_DAY;
    state.counters["simulated_days_per_second"] =
        benchmark::Counter(days * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["battles"] = battles;
    LogicStaticData::unload();
}
BENCHMARK(BM_ThreeYearProgress)->Unit(benchmark::kMillisecond);

} // namespace
