// The economy without a server: rewards generated for one chest, on a
// played-in home over the sample rule set.
#include "RulesBenchSupport.h"
#include "support/ScriptedHome.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/chests/LogicChestRewardGenerator.h"
#include "logic/chests/LogicRewardBundle.h"
#include "logic/home/LogicGameHome.h"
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

} // namespace
