// The unit layer per tick: 40 units, 20 of each side, standing in one
// touching row on flat ground (every neighbour pair in contact), with the
// unit update alone and with the whole tick's world step.
#include "battle/units/UnitUpdate.h"
#include "support/UnitBattleFixture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

kv::LevelSource benchPrototypes()
{
    kv::LevelSource source;
    source.objects.push_back(battletest::unitPrototype(1, "UNIT0"));
    return source;
}

std::unique_ptr<battletest::UnitBattle> crowdedField()
{
    auto b = std::make_unique<battletest::UnitBattle>(benchPrototypes());
    for (int i = 0; i < 40; ++i) {
        b->spawn(i % 2, 0, -20.0f + static_cast<float>(i), 0.5f);
    }
    b->step(60);  // settled into contact
    return b;
}

void BM_UnitUpdateFortyUnitsInContact(benchmark::State& state)
{
    auto b = crowdedField();
    if (!b->ready || b->units().size() != 40) {
        state.SkipWithError("prototypes did not load");
        return;
    }
    for (auto _ : state) {
        kv::UnitUpdate::tick(b->match);
        benchmark::DoNotOptimize(b->match.units->intensity[0]);
    }
    state.counters["units"] = static_cast<double>(b->units().size());
}
BENCHMARK(BM_UnitUpdateFortyUnitsInContact);

void BM_UnitTickWithWorldStepFortyUnits(benchmark::State& state)
{
    auto b = crowdedField();
    if (!b->ready) {
        state.SkipWithError("prototypes did not load");
        return;
    }
    for (auto _ : state) {
        b->step();
    }
    state.counters["units"] = static_cast<double>(b->units().size());
}
BENCHMARK(BM_UnitTickWithWorldStepFortyUnits);

} // namespace
