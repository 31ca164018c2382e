// Per-tick cost of the components that scan the unit list: 40 units on the
// field (20 a side), each homing on the nearest enemy or walking as a minion
// towards the height of the nearest one, and a magnet pulling on all 40.
#include "battle/components/types/CompHomingLinear.h"
#include "battle/components/types/CompMagnet.h"
#include "battle/components/types/CompMinion.h"
#include "support/MicroBattle.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kScanUnits = 40;

// A battle of 40 units carrying the component, spread over the field.
std::vector<kv::GameObject*> loadScanField(battletest::MicroBattle& battle, int type, uint32_t flags)
{
    std::vector<battletest::MicroObject> level = {battletest::MicroObject("slab", 0, 0, 0)};
    for (int i = 0; i < kScanUnits; ++i) {
        const int8_t side = static_cast<int8_t>(i & 1);
        const float x = static_cast<float>(i % 20) - 9.5f;
        const float y = 1.0f + static_cast<float>(i / 20) * 1.5f;
        level.push_back(battletest::MicroObject("box", x, y, 2).with(type, flags).side(side).unit(1));
    }
    level.push_back(battletest::MicroObject("box", 0, 8.0f, 0).with(kv::CompMagnet::TYPE, kv::CompMagnet::FLAG_ENABLED |
                                                                                             kv::CompMagnet::FLAG_ATTRACT));
    std::vector<kv::GameObject*> objects = battle.load(level);
    return std::vector<kv::GameObject*>(objects.begin() + 1, objects.begin() + 1 + kScanUnits);
}

template <class C>
void tickEach(battletest::MicroBattle& battle, const std::vector<kv::GameObject*>& units)
{
    for (kv::GameObject* u : units) {
        battletest::MicroBattle::comp<C>(u)->tick(&battle.match);
    }
}

void BM_HomingScans40Units(benchmark::State& state)
{
    battletest::MicroBattle battle;
    const auto units = loadScanField(battle, kv::CompHomingLinear::TYPE, kv::CompHomingLinear::FLAG_ENABLED);
    for (auto _ : state) {
        tickEach<kv::CompHomingLinear>(battle, units);
    }
    state.SetItemsProcessed(state.iterations() * kScanUnits);
}
BENCHMARK(BM_HomingScans40Units);

void BM_MinionScans40Units(benchmark::State& state)
{
    battletest::MicroBattle battle;
    const auto units = loadScanField(battle, kv::CompMinion::TYPE, 1);
    for (auto _ : state) {
        tickEach<kv::CompMinion>(battle, units);
    }
    state.SetItemsProcessed(state.iterations() * kScanUnits);
}
BENCHMARK(BM_MinionScans40Units);

void BM_MagnetScan40Units(benchmark::State& state)
{
    battletest::MicroBattle battle;
    loadScanField(battle, kv::CompMinion::TYPE, 0);
    kv::GameObject* magnet = battle.match.world->objects().back();
    auto* component = battletest::MicroBattle::comp<kv::CompMagnet>(magnet);
    for (auto _ : state) {
        component->tick(&battle.match);
    }
}
BENCHMARK(BM_MagnetScan40Units);

// Whole ticks (physics included) of the homing field, for scale.
void BM_HomingFieldTick(benchmark::State& state)
{
    battletest::MicroBattle battle;
    loadScanField(battle, kv::CompHomingLinear::TYPE, kv::CompHomingLinear::FLAG_ENABLED);
    for (auto _ : state) {
        battle.step();
    }
}
BENCHMARK(BM_HomingFieldTick);

} // namespace
