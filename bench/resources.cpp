// Resource catalogue: parsing a definition document of a few thousand
// objects, and the linear findByHash scan (first, middle, last, missing).
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/Resources.h"
#include "foundation/system/File.h"
#include "foundation/util/MurmurHash2.h"
#include "tools/lib/ResourcePackWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr int kGroups = 40;
constexpr int kPerGroup = 100; // 4000 objects

// Used both to write the document and to form the lookup hashes, so the two cannot drift apart.
// Object 5 of group 2 has index 205 and is called "units/body_205".
std::string objectName(int i)
{
    return "units/body_" + std::to_string(i);
}

struct Fixture {
    std::string dir;

    Fixture()
    {
        char pattern[] = "/tmp/kv_bench_resources_XXXXXX";
        // Setup failures abort, because the fixture has no benchmark state through which it could
        // skip.
        if (mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        dir = pattern;
        f::File::setBundleDirectory(dir.c_str());
        f::File::setUserDirectories(dir.c_str(), dir.c_str());
        // On demand: parsing and table building only, no model reads.
        std::string json = "{\"Layers\": [{\"Name\": \"Units\", \"DirModel\": \"/m/\", \"DirTex\": \"/t/\", \"Groups\": [";
        for (int g = 0; g < kGroups; ++g) {
            // The separator is written before every element but the first, as JSON allows no
            // trailing comma. The explicit std::string makes the + a string concatenation; two
            // plain literals could not be added.
            json += (g > 0 ? "," : "") + std::string("{\"Name\": \"g") + std::to_string(g) +
                    "\", \"Tex\": \"g.png\", \"Objects\": [";
            for (int o = 0; o < kPerGroup; ++o) {
                json += (o > 0 ? "," : "") + std::string("{\"Name\": \"") + objectName(g * kPerGroup + o) +
                        "\", \"Model\": \"b.res\", \"IsOnDemand\": 1}";
            }
            json += "]}";
        }
        json += "]}]}";
        f::ResourcePackWriter writer;
        writer.add(kv::Resources::DEFAULT_FILE, json.data(), static_cast<uint32_t>(json.size()), -1);
        // The pack is written by its full path but opened by its bare name, which relies on the
        // bundle directory having been pointed at dir above. A result of 0 from open means
        // success.
        if (!writer.writeFile(dir + "/data.bin") || f::ResourcePack::open("data.bin", 0) != 0) {
            std::abort();
        }
    }

    // Takes things down in reverse: the catalogue, then the pack in slot 0, then its file. The
    // file has to go before the folder, since rmdir removes only an empty one.
    ~Fixture()
    {
        kv::Resources::shutdown();
        f::ResourcePack::close(0);
        std::remove((dir + "/data.bin").c_str());
        rmdir(dir.c_str());
    }
};

Fixture& fixture()
{
    // Built on the first call and shared by both benchmarks, whichever runs first; it is destroyed
    // at normal program exit.
    static Fixture f;
    return f;
}

void BM_ResourcesInit(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(kv::Resources::init(kv::Resources::DEFAULT_FILE));
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kPerGroup);
}
BENCHMARK(BM_ResourcesInit)->Unit(benchmark::kMillisecond);

void BM_ResourcesFindByHash(benchmark::State& state)
{
    fixture();
    kv::Resources::init(kv::Resources::DEFAULT_FILE);
    const int target = static_cast<int>(state.range(0));
    // A negative argument selects a name that objectName never produces. The temporary string
    // lives until the end of the full expression, so its c_str() is still valid while it is
    // hashed, and hashing stays out of the timed loop.
    const uint32_t hash = f::murmurHash2(target < 0 ? "missing" : objectName(target).c_str());
    for (auto _ : state) {
        bool found;
        benchmark::DoNotOptimize(kv::Resources::findByHash(hash, &found));
    }
}
// The arguments come to 0, 2000, 3999 and -1, and follow the two size constants if these change.
BENCHMARK(BM_ResourcesFindByHash)->Arg(0)->Arg(kGroups * kPerGroup / 2)->Arg(kGroups * kPerGroup - 1)->Arg(-1);

} // namespace
