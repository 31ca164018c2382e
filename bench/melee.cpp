// Melee per tick with 40 units of each side in contact: whole fighting
// ticks (attack queue, unit ticks, physics and the contacts that start
// attacks and stomps), and the attack queue alone when every wind-up has
// lost its target and scans the unit list for another (quadratic).
#include "battle/units/AttackQueue.h"
#include "support/MeleeScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kPairs = 40;

// Forty side-by-side pairs along the ground, each unit touching an enemy
// and its neighbours, walking into the other side; nobody dies.
struct PackedMelee : meleetest::MeleeScene {
    bool build()
    {
        if (!start()) {
            return false;
        }
        walkForce = 0x40000;
        for (int k = 0; k < kPairs; ++k) {
            const float x = -39.0f + 2.0f * static_cast<float>(k);
            for (kv::GameObject* u : {unit(1, 0, x - 0.5f), unit(2, 1, x + 0.5f)}) {
                u->health = 0x40000000;
            }
        }
        return true;
    }
};

void BM_MeleeFightTick(benchmark::State& state)
{
    PackedMelee scene;
    if (!scene.build()) {
        state.SkipWithError("battle rules did not load");
        return;
    }
    scene.fight(120);
    size_t attacks = 0;
    for (auto _ : state) {
        scene.fight();
        attacks += scene.units.queue.attacks().size();
    }
    state.counters["pending_attacks"] =
        benchmark::Counter(static_cast<double>(attacks), benchmark::Counter::kAvgIterations);
    scene.stop();
}
BENCHMARK(BM_MeleeFightTick)->Unit(benchmark::kMicrosecond);

void BM_AttackQueueRetargetAll(benchmark::State& state)
{
    PackedMelee scene;
    if (!scene.build()) {
        state.SkipWithError("battle rules did not load");
        return;
    }
    scene.fight(10);
    // A far enemy that is never in reach: every attack starts on it.
    kv::GameObject* far = scene.unit(1, 1, 55.0f);
    std::vector<kv::GameObject*> attackers;
    for (kv::GameObject* u : scene.match.units->units()) {
        if (u != far) {
            attackers.push_back(u);
        }
    }
    kv::AttackQueue& queue = scene.units.queue;
    for (auto _ : state) {
        queue.clear();
        for (kv::GameObject* a : attackers) {
            queue.queueAttack(a, far, 1000, -1, 0);
        }
        queue.tick(scene.match);
        benchmark::DoNotOptimize(queue.attacks().size());
    }
    scene.stop();
}
BENCHMARK(BM_AttackQueueRetargetAll)->Unit(benchmark::kMicrosecond);

} // namespace
