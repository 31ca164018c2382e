// The battle world: idle advance of the sample level per tick, contact
// dispatch under a storm of events, and the active world's gather.
#include "battle/files/LevelReader.h"
#include "battle/world/CatalogueResources.h"
#include "battle/world/CollisionListener.h"
#include "battle/world/ContactEvent.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/Resources.h"
#include "foundation/system/File.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/contacts/b2Contact.h"
#include "PackBenchSupport.h"
#include "support/BattleWorldFixture.h"
#include "support/NamedTeamMatch.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {


// A world holding the sample level and its towers, ready to advance. The world is given pointers
// to the catalogue and the match, so it is declared last and destroyed first.
struct IdleLevel {
    kv::CatalogueResources catalogue;
    battletest::NamedTeamMatch match;
    kv::GameWorld world;

    IdleLevel()
    {
        world.init(&catalogue, true, &match);
        std::vector<uint8_t> bytes;
        // The tests run left to right and share one buffer: the level file is read into the world
        // before the buffer is refilled with the towers file. Any failure ends the whole program.
        if (kv::readLevelResource(kv::levelFileName(0).c_str(), 0, bytes) != kv::LEVEL_OK ||
            kv::readLevel(world, bytes.data(), bytes.size(), nullptr) != kv::LEVEL_OK ||
            kv::readLevelResource("/world/level/towers.bin", 0, bytes) != kv::LEVEL_OK) {
            std::abort();
        }
        // The flag is raised just for the towers' read and then cleared again; the mask operations
        // leave the other flags as they were.
        world.setFlags(world.flags() | kv::GameWorld::FLAG_SETTINGS_LOCKED);
        kv::readLevel(world, bytes.data(), bytes.size(), nullptr);
        world.setFlags(world.flags() & ~kv::GameWorld::FLAG_SETTINGS_LOCKED);
        world.finishLevelLoad();
    }
};

// The towers drop and settle over the first seconds; a fresh level every 360 ticks.
void BM_IdleAdvanceSampleLevel(benchmark::State& state)
{
    if (!packbench::openSampleDataPack()) {
        state.SkipWithError("sample packs missing");
        return;
    }
    std::unique_ptr<IdleLevel> level;
    int tick = 0;
    for (auto _ : state) {
        // True at tick 0 as well, which builds the first level. Loading is kept out of the time by
        // the pause.
        if (tick % 360 == 0) {
            state.PauseTiming();
            // The old level is destroyed before the new one is built; assigning alone would keep
            // both alive during the load.
            level.reset();
            level = std::make_unique<IdleLevel>();
            state.ResumeTiming();
        }
        level->world.advanceIdle();
        ++tick;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleAdvanceSampleLevel);

// 750 overlapping sensor pairs: every touching contact recorded, then delivered.
void BM_ContactStormDispatch(benchmark::State& state)
{
    battletest::BattleWorld scene;
    for (int i = 0; i < 30; ++i) {
        // A grid of 30 by 25 pairs, 2 units apart, with x from -30 to 28 and y from -30 to 18.
        // Each box sits 0.75 to the right of its sensor, so the two overlap.
        for (int j = 0; j < 25; ++j) {
            const float x = -30.0f + 2.0f * static_cast<float>(i);
            const float y = -30.0f + 2.0f * static_cast<float>(j);
            scene.addBody(battletest::BattleWorld::SENSOR_BOX, x, y, 0);
            scene.addBody(battletest::BattleWorld::BOX, x + 0.75f, y, 2);
        }
    }
    b2World* world = scene.world.physics().world();
    world->SetGravity(b2Vec2());
    // One step makes the physics find the contacts; the timed loop walks that list and never steps
    // again.
    world->Step(b2Fixed::fromRaw(kv::PhysicsWorld::STEP_DT), 8, 1, 1);
    kv::CollisionListener& listener = scene.world.physics().collisionListener();
    // Anything the step itself recorded is delivered now, so it does not count in the first pass.
    listener.dispatch();
    int64_t events = 0;
    for (auto _ : state) {
        for (b2Contact* c = world->GetContactList(); c != nullptr; c = c->GetNext()) {
            listener.record(c, nullptr, kv::ContactEvent::BEGIN, 1);
        }
        // Counted before delivery, while the events are still queued, so the reported rate is
        // events per second and not passes.
        events += static_cast<int64_t>(listener.events().size());
        listener.dispatch();
    }
    state.SetItemsProcessed(events);
}
BENCHMARK(BM_ContactStormDispatch);

// 600 moving objects with bodies and pictures filed into their layers.
void BM_ActiveWorldGather600(benchmark::State& state)
{
    battletest::BattleWorld scene;
    for (int i = 0; i < 600; ++i) {
        // Rows of 40 with 1.5 units between them: object 85 stands at x = -15, y = 3.
        kv::GameObject* o = scene.addBody(battletest::BattleWorld::BOX, static_cast<float>(i % 40) - 20.0f,
                                          static_cast<float>(i / 40) * 1.5f, 2);
        kv::Component* v = kv::createComponent(scene.world.registry(), o, 2, 0, true);
        v->setSavedWord(0, 0x3);
        // The word cycles through 0 to 12, so neighbouring objects differ in it. Both words are
        // set before the component joins its object.
        v->setSavedWord(1, static_cast<uint32_t>(i % 13));
        o->addComponent(v);
    }
    // The bodies are stepped once before timing and not in the loop, so each gather works on the
    // same positions.
    scene.world.physics().step();
    for (auto _ : state) {
        scene.world.activeWorld().beginFrame(nullptr, 1.0f, scene.world.objects());
    }
    state.SetItemsProcessed(state.iterations() * 600);
}
BENCHMARK(BM_ActiveWorldGather600);

} // namespace
