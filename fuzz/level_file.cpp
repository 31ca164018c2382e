// Level and prototype files from the fuzzer: refused with nothing left in
// the world or the registry, or accepted into a world that then steps,
// resets and shuts down cleanly.
#include "battle/files/LevelReader.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "battle/world/ResourceTable.h"
#include "foundation/resources/ShapeOutline.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Feeds the same bytes to two readers in turn: as a level into a world, then as prototypes into a
// separate registry and vector. Both use one resource table, built on the first run and kept.
// After a refusal, each reader's object list and component count must be zero.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static kv::ResourceTable resources = [] {
        kv::ResourceTable t;
        t.add("none", {});
        kv::ShapeOutline box;
        box.init(0, 4, 0);
        // The corners form a unit square centred on the origin.
        box.append(-0.5f, -0.5f);
        box.append(0.5f, -0.5f);
        box.append(0.5f, 0.5f);
        box.append(-0.5f, 0.5f);
        t.add("box", {box});
        return t;
    }();

    kv::GameWorld world;
    world.init(&resources, true);
    const int result = kv::readLevel(world, data, size, nullptr);
    if (result != kv::LEVEL_OK && (!world.objects().empty() || world.registry().componentCount() != 0)) {
        std::abort();
    }
    // Every object ticks before each physics step; a refused level skips the loop.
    for (int i = 0; i < 3 && result == kv::LEVEL_OK; ++i) {
        for (kv::GameObject* o : world.objects()) {
            o->tick(nullptr);
        }
        world.physics().step();
    }
    world.resetPhysics();

    kv::ObjectRegistry registry;
    std::vector<kv::GameObject*> prototypes;
    if (kv::readPrototypes(registry, prototypes, data, size, &resources) == kv::LEVEL_OK) {
        for (kv::GameObject* o : prototypes) {
            o->resetData(nullptr);
        }
    } else if (!prototypes.empty() || registry.componentCount() != 0) {
        std::abort();
    }
    // The prototypes belong to this function. Each is deleted last, since unregistering still
    // needs its pointer; after a refusal the vector is empty and nothing runs.
    for (kv::GameObject* o : prototypes) {
        o->destroy(nullptr, &registry, 1);
        registry.unregisterObject(o);
        delete o;
    }
    return 0;
}
