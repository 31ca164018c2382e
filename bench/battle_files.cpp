// Reading level, towers and prototype files, and resource lookups by name hash.
#include "battle/files/LevelReader.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/world/GameWorld.h"
#include "battle/world/ResourceTable.h"
#include "foundation/resources/ShapeOutline.h"
#include "foundation/util/MurmurHash2.h"
#include "tools/lib/LevelFileWriter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The table is built by a lambda on the first call and shared by the benchmarks below. Worlds and
// catalogues are given its address, so it is a static that outlives them.
const kv::ResourceTable& resources()
{
    static const kv::ResourceTable table = [] {
        kv::ResourceTable t;
        t.add("none", {});
        kv::ShapeOutline box;
        box.init(0, 4, 0);
        box.append(-0.5f, -0.5f);
        box.append(0.5f, -0.5f);
        box.append(0.5f, 0.5f);
        box.append(-0.5f, 0.5f);
        // Names run from piece0 to piece2999. file() hashes the same names, and with at most 400
        // objects in these benchmarks each hash it writes has an entry here.
        for (int i = 0; i < 3000; ++i) {
            t.add("piece" + std::to_string(i), {box});
        }
        return t;
    }();
    return table;
}

// count objects, each with a body, a picture and an animation, named UNITn.
std::vector<uint8_t> file(int count)
{
    kv::LevelSource source;
    int32_t id = 1;
    for (int i = 0; i < count; ++i) {
        kv::LevelObjectSource o;
        // Objects and their components draw from one counter, so no id repeats: object 0 takes 1
        // and its components 2 to 5, then object 1 takes 6.
        o.id = id++;
        o.name = "UNIT" + std::to_string(i % 100);
        o.resourceHash = f::murmurHash2(("piece" + std::to_string(i)).c_str());
        // Rows of 40: object 85 gets x = 85 % 40 - 20 = -15 and y = 85 / 40 = 2, by integer
        // division.
        o.position = {static_cast<float>(i % 40) - 20.0f, static_cast<float>(i / 40), 0.0f};
        for (int type : {0, 2, 27, 16}) {
            kv::LevelComponentSource c;
            c.id = id++;
            c.type = type;
            if (type == 0) {
                c.words[1] = 2;
            }
            o.components.push_back(c);
        }
        source.objects.push_back(o);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    kv::LevelFileWriter::write(source, bytes, error);
    return bytes;
}

void BM_ReadLevel(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new world per pass, so its set-up and destruction count in the time along with the
        // read.
        kv::GameWorld world;
        world.init(&resources(), true);
        benchmark::DoNotOptimize(kv::readLevel(world, bytes.data(), bytes.size(), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadLevel)->Arg(40)->Arg(400);

void BM_LoadPrototypes(benchmark::State& state)
{
    // Names repeat after 100 objects, so 100 is the largest count that keeps every name distinct.
    const std::vector<uint8_t> bytes = file(100);
    for (auto _ : state) {
        kv::PrototypeCatalogue catalogue;
        benchmark::DoNotOptimize(catalogue.load(bytes.data(), bytes.size(), &resources()));
    }
}
BENCHMARK(BM_LoadPrototypes);

void BM_FindByHash(benchmark::State& state)
{
    std::vector<uint32_t> hashes;
    // Steps of 97 pick 31 names, piece0 to piece2910. With the name added below, which the table
    // does not hold, a pass makes 32 lookups.
    for (int i = 0; i < 3000; i += 97) {
        hashes.push_back(f::murmurHash2(("piece" + std::to_string(i)).c_str()));
    }
    hashes.push_back(f::murmurHash2("missing"));
    for (auto _ : state) {
        for (uint32_t h : hashes) {
            benchmark::DoNotOptimize(resources().findByHash(h));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(hashes.size()));
}
BENCHMARK(BM_FindByHash);

} // namespace
