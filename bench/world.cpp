// World steps of the standard scenes at 60 Hz with the battle's iterations
// (8 velocity, 1 position, 1 particle). Each benchmark iteration is one step;
// the scene is rebuilt (outside the timing) after a window of steps, so the
// figure is the mean over falling, colliding and settling. The counters give
// the mean contact count per step and the bodies in the scene.

#include "support/physics/SceneTestUtil.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

using namespace physics_test;

void runScene(benchmark::State& state, const std::function<void(b2World*)>& build, int32_t window,
              const std::function<void(b2World*, int32_t)>& onStep = nullptr)
{
    std::unique_ptr<b2World> world;
    int32_t stepInWindow = window;
    int64_t contacts = 0;
    int64_t steps = 0;
    int32_t bodies = 0;

    for (auto _ : state)
    {
        if (stepInWindow == window)
        {
            state.PauseTiming();
            world = makeWorld();
            build(world.get());
            bodies = world->GetBodyCount();
            stepInWindow = 0;
            state.ResumeTiming();
        }
        if (onStep)
            onStep(world.get(), stepInWindow);
        world->Step(kDt, 8, 1, 1);
        ++stepInWindow;
        contacts += world->GetContactCount();
        ++steps;
    }

    state.counters["contacts"] = benchmark::Counter(static_cast<double>(contacts) / static_cast<double>(steps));
    state.counters["bodies"] = bodies;
}

// 20 rows, 210 boxes, over its first ten seconds (it falls asleep).
void BM_WorldPyramid20(benchmark::State& state)
{
    runScene(state, [](b2World* w) { buildPyramid(w, 20); }, 600);
}
BENCHMARK(BM_WorldPyramid20)->Unit(benchmark::kMicrosecond);

// 500 circles raining into an open box, over five seconds.
void BM_WorldRain500(benchmark::State& state)
{
    runScene(state, [](b2World* w) { buildRain(w, 500); }, 300);
}
BENCHMARK(BM_WorldRain500)->Unit(benchmark::kMicrosecond);

// 40 links on revolute joints swinging down from a horizontal start.
void BM_WorldChain40(benchmark::State& state)
{
    runScene(state, [](b2World* w) { buildChain(w, 40); }, 300);
}
BENCHMARK(BM_WorldChain40)->Unit(benchmark::kMicrosecond);

// 100 bodies on the ground, blown apart after ten steps, over four seconds.
// The explosion query itself is inside the timed step it precedes.
void BM_WorldExplosion100(benchmark::State& state)
{
    runScene(state, [](b2World* w) { buildScatter(w); }, 240, [](b2World* w, int32_t i) {
        if (i == 10)
            explodeScatter(w);
    });
}
BENCHMARK(BM_WorldExplosion100)->Unit(benchmark::kMicrosecond);

// The explosion query alone over the settled grid.
void BM_WorldExplosionQuery(benchmark::State& state)
{
    auto world = makeWorld();
    buildScatter(world.get());
    step(world.get(), 10);
    for (auto _ : state)
    {
        b2Explosion explosion;
        struct Sink : b2Explosion::Listener
        {
            void ReportImpulse(b2Fixture*, b2Fixed& magnitude, b2Vec2&, b2Vec2&) override { total += magnitude; }
            b2Fixed total;
        } sink;
        explosion.Explode(world.get(), b2Fixed(), fx(2.0), fx(8.0), fx(6.0), &sink);
        benchmark::DoNotOptimize(sink.total);
    }
}
BENCHMARK(BM_WorldExplosionQuery);

}  // namespace
