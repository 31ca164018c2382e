// Per-tick cost of the area effects and the poison aura with 40 units (20 a
// side) standing inside three overlapping areas: a damage, a healing and a
// suspending one. The lists look entries up by object, so entering and
// leaving grows with the units inside.
#include "battle/components/types/CompAreaSensor.h"
#include "battle/components/types/CompPoisonous.h"
#include "battle/world/AreaEffects.h"
#include "support/MicroBattle.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kAreaUnits = 40;
constexpr kv::AreaEffects::List kAreaLists[3] = {kv::AreaEffects::DAMAGE, kv::AreaEffects::HEAL,
                                                 kv::AreaEffects::SUSPEND};

struct AreaField {
    std::vector<kv::GameObject*> units;
    kv::CompAreaSensor* sensors[3] = {nullptr, nullptr, nullptr};
    std::vector<kv::CompPoisonous*> auras;
};

// 40 round units over the three areas' overlap, every fourth one carrying a
// poison aura; the areas themselves are static sensor boxes.
AreaField loadAreaField(battletest::MicroBattle& battle)
{
    std::vector<battletest::MicroObject> level = {battletest::MicroObject("slab", 0, 0, 0)};
    const int kinds[3] = {kv::CompAreaSensor::DAMAGE, kv::CompAreaSensor::HEAL, kv::CompAreaSensor::SUSPEND};
    for (int kind : kinds) {
        level.push_back(battletest::MicroObject("sensorbox", 0, 2.0f, 0)
                            .with(kv::CompAreaSensor::TYPE, kv::CompAreaSensor::FLAG_DEPLOYED, {{2, 6.0f}},
                                  {{1, static_cast<uint32_t>(kind)}})
                            .side(0)
                            .unit(2));
    }
    for (int i = 0; i < kAreaUnits; ++i) {
        battletest::MicroObject unit("circle", static_cast<float>(i % 10) - 4.5f, 1.0f + static_cast<float>(i / 10), 2);
        if (i % 4 == 0) {
            unit.with(kv::CompPoisonous::TYPE, 1, {{1, 5.0f}, {2, 0.6f}});
        }
        level.push_back(unit.side(static_cast<int8_t>(i & 1)).unit(3));
    }
    const std::vector<kv::GameObject*> made = battle.load(level);
    AreaField field;
    for (int a = 0; a < 3; ++a) {
        field.sensors[a] = battletest::MicroBattle::comp<kv::CompAreaSensor>(made[static_cast<size_t>(1 + a)]);
    }
    for (int i = 0; i < kAreaUnits; ++i) {
        kv::GameObject* u = made[static_cast<size_t>(4 + i)];
        u->health = 1 << 30;
        field.units.push_back(u);
        if (auto* aura = static_cast<kv::CompPoisonous*>(u->getComponent(kv::CompPoisonous::TYPE))) {
            field.auras.push_back(aura);
        }
    }
    return field;
}

void enterAll(kv::AreaEffects& effects, const AreaField& field)
{
    for (int a = 0; a < 3; ++a) {
        for (kv::GameObject* u : field.units) {
            effects.enter(kAreaLists[a], field.sensors[a], u);
        }
    }
}

void BM_AreaEffectsTick40UnitsInThreeAreas(benchmark::State& state)
{
    battletest::MicroBattle battle;
    const AreaField field = loadAreaField(battle);
    kv::AreaEffects& effects = battle.match.world->areaEffects();
    enterAll(effects, field);
    for (auto _ : state) {
        effects.update(*battle.match.world, &battle.match);
    }
    state.SetItemsProcessed(state.iterations() * kAreaUnits * 3);
}
BENCHMARK(BM_AreaEffectsTick40UnitsInThreeAreas);

// Every unit leaving and entering all three areas again, as contacts end
// and begin.
void BM_AreaEntryChurn40UnitsThreeAreas(benchmark::State& state)
{
    battletest::MicroBattle battle;
    const AreaField field = loadAreaField(battle);
    kv::AreaEffects& effects = battle.match.world->areaEffects();
    enterAll(effects, field);
    for (auto _ : state) {
        for (int a = 0; a < 3; ++a) {
            for (kv::GameObject* u : field.units) {
                effects.leave(kAreaLists[a], u);
            }
        }
        enterAll(effects, field);
    }
    state.SetItemsProcessed(state.iterations() * kAreaUnits * 3);
}
BENCHMARK(BM_AreaEntryChurn40UnitsThreeAreas);

// The aura queries alone: ten poisonous units among the 40.
void BM_PoisonQueries40Units(benchmark::State& state)
{
    battletest::MicroBattle battle;
    const AreaField field = loadAreaField(battle);
    for (auto _ : state) {
        for (kv::CompPoisonous* aura : field.auras) {
            aura->tick(&battle.match);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(field.auras.size()));
}
BENCHMARK(BM_PoisonQueries40Units);

// Whole ticks of the field (physics, areas and auras), for scale.
void BM_AreaFieldTick(benchmark::State& state)
{
    battletest::MicroBattle battle;
    const AreaField field = loadAreaField(battle);
    enterAll(battle.match.world->areaEffects(), field);
    for (auto _ : state) {
        battle.step();
    }
}
BENCHMARK(BM_AreaFieldTick);

} // namespace
