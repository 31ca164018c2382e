// Opening a 64 MiB zlib resource: the pack's streaming inflation, which
// checks the size ceiling and reads the stored bytes through a small block,
// against reading the stored bytes whole and inflating them in one call.
// The ratio of the two rates should stay close to 1.
#include "PackBenchSupport.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"
#include "foundation/system/File.h"
#include "foundation/util/MurmurHash2.h"
#include "tools/lib/ResourcePackWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kSize = f::ResourcePack::DEFAULT_INFLATE_CEILING;

struct Fixture {
    packbench::BundleFolder folder {"kv_bench_inflate", "bench.bin"};

    Fixture()
    {
        const std::vector<uint8_t> bytes = packbench::textLikeBytes(kSize);
        f::ResourcePackWriter writer;
        writer.add("/big.json", bytes.data(), kSize, f::ResourcePackWriter::KindZlib);
        if (!writer.writeFile(folder.path())) {
            std::abort();
        }
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_StreamingInflateWithCeiling(benchmark::State& state)
{
    fixture();
    f::ResourcePack pack;
    pack.open("bench.bin");
    for (auto _ : state) {
        f::ResourceStream stream = pack.openResource("/big.json");
        if (stream.getSize() != kSize) {
            state.SkipWithError("resource refused");
            break;
        }
        benchmark::DoNotOptimize(stream.getSize());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_StreamingInflateWithCeiling)->Unit(benchmark::kMillisecond);

// The stored bytes read whole from the file, then one uncompress call.
void BM_OneShotInflate(benchmark::State& state)
{
    fixture();
    f::ResourcePack pack;
    pack.open("bench.bin");
    const f::ResourcePack::Entry entry = *pack.findEntry(f::murmurHash2("/big.json"));
    f::File file;
    file.open("bench.bin", f::File::ModeRead, f::File::LocationResource);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> stored(new uint8_t[entry.storedSize]);
        std::unique_ptr<uint8_t[]> out(new uint8_t[entry.size]);
        file.seek(static_cast<int>(entry.dataOffset));
        if (file.read(stored.get(), static_cast<int>(entry.storedSize)) != static_cast<int>(entry.storedSize)) {
            state.SkipWithError("short read");
            break;
        }
        uLongf length = entry.size;
        if (uncompress(out.get(), &length, stored.get(), entry.storedSize) != Z_OK || length != kSize) {
            state.SkipWithError("inflate failed");
            break;
        }
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_OneShotInflate)->Unit(benchmark::kMillisecond);

} // namespace
