// Pack opening and lookups, and sequential reading of a large chunked
// resource beside inflating the same chunks straight from memory (the floor).
#include "PackBenchSupport.h"
#include "foundation/system/File.h"
#include "foundation/util/MurmurHash2.h"
#include "foundation/resources/ResourcePack.h"
#include "tools/lib/ResourcePackWriter.h"
#include "foundation/resources/ResourceStream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Measures a resource pack that is written once and shared by the whole group. fixture() builds it
// on first use, with 2000 small tables and one 16 MiB chunked resource, and keeps a copy of its
// bytes in memory. The open, lookup and read benchmarks go through f::ResourcePack and the file;
// the last one finds the big entry through the pack but inflates its chunks from the copy, which
// gives the lower bound for BM_ReadChunked.
constexpr int kEntries = 2000;
constexpr uint32_t kBigSize = 16u << 20;
constexpr uint32_t kChunk = f::ResourceStream::CHUNK_SIZE;

std::string resourceName(int i)
{
    return "/logic/table_" + std::to_string(i) + ".json";
}

struct Fixture {
    packbench::BundleFolder folder {"kv_bench_packs", "bench.bin"};
    std::vector<uint8_t> packBytes;

    Fixture()
    {
        f::ResourcePackWriter writer;
        for (int i = 0; i < kEntries; ++i) {
            const std::string text = "{\"id\": " + std::to_string(i) + "}";
            writer.add(resourceName(i).c_str(), text.data(), static_cast<uint32_t>(text.size()),
                       i % 2 == 0 ? f::ResourcePackWriter::KindStored : f::ResourcePackWriter::KindZlib);
        }
        const std::vector<uint8_t> big = packbench::textLikeBytes(kBigSize);
        writer.add("/big.bank", big.data(), kBigSize, f::ResourcePackWriter::KindChunked);
        // The bytes are kept after the file is written, so BM_InflateChunksDirect works on exactly
        // the data that the other benchmarks read from disk.
        packBytes = writer.build();
        std::FILE* file = std::fopen(folder.path().c_str(), "wb");
        if (file == nullptr) {
            // No benchmark state is at hand here to report an error to, and nothing in the group
            // can run without the pack.
            std::abort();
        }
        std::fwrite(packBytes.data(), 1, packBytes.size(), file);
        std::fclose(file);
    }
};

Fixture& fixture()
{
    // Built by the first call and then reused. Each benchmark calls this ahead of its loop, so the
    // slow build is not timed and any one of them can run alone.
    static Fixture instance;
    return instance;
}

void BM_OpenPack(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        f::ResourcePack pack;
        benchmark::DoNotOptimize(pack.open("bench.bin"));
    }
    // The extra one is /big.bank.
    state.counters["entries"] = kEntries + 1;
}
BENCHMARK(BM_OpenPack);

void BM_LookupByName(benchmark::State& state)
{
    fixture();
    f::ResourcePack pack;
    pack.open("bench.bin");
    std::vector<std::string> names;
    // Every seventh table, from 0 to 1995, gives 286 names spread over the pack. They are made
    // ahead of the loop so that building strings is not timed.
    for (int i = 0; i < kEntries; i += 7) {
        names.push_back(resourceName(i));
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pack.contains(names[i].c_str()));
        i = (i + 1) % names.size();
    }
}
BENCHMARK(BM_LookupByName);

void BM_OpenSmallResource(benchmark::State& state)
{
    fixture();
    f::ResourcePack pack;
    pack.open("bench.bin");
    // Even entries are stored, odd ones zlib.
    const std::string name = resourceName(static_cast<int>(state.range(0)));
    char buffer[64];
    for (auto _ : state) {
        f::ResourceStream stream = pack.openResource(name.c_str());
        benchmark::DoNotOptimize(stream.read(buffer, sizeof(buffer)));
    }
}
// Table 10 is stored and table 11 is compressed. Their text is 10 bytes long, so a single read
// into the 64-byte buffer takes it whole.
BENCHMARK(BM_OpenSmallResource)->Arg(10)->Arg(11);

void BM_ReadChunked(benchmark::State& state)
{
    fixture();
    f::ResourcePack pack;
    pack.open("bench.bin");
    const uint32_t piece = static_cast<uint32_t>(state.range(0));
    std::vector<uint8_t> buffer(piece);
    for (auto _ : state) {
        f::ResourceStream stream = pack.openResource("/big.bank");
        uint32_t total = 0;
        for (;;) {
            const uint32_t got = stream.read(buffer.data(), piece);
            total += got;
            // A read shorter than asked marks the end. The resource is an exact multiple of 4096
            // and of 1 MiB, so there the end shows as an empty read: 16 full pieces of 1 MiB, then
            // one that returns 0.
            if (got < piece) {
                break;
            }
        }
        if (total != kBigSize) {
            state.SkipWithError("short read");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigSize);
}
BENCHMARK(BM_ReadChunked)->Arg(4096)->Arg(kChunk)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The same chunks inflated from memory with zlib: no file, no copies.
void BM_InflateChunksDirect(benchmark::State& state)
{
    const Fixture& fx = fixture();
    f::ResourcePack pack;
    pack.open("bench.bin");
    const f::ResourcePack::Entry* entry = pack.findEntry(f::murmurHash2("/big.bank"));
    // Rounds up, so a partly filled last chunk still counts: a size one byte over kChunk gives 2.
    const uint32_t n = (entry->size + kChunk - 1) / kChunk;
    const uint8_t* table = fx.packBytes.data() + entry->dataOffset;
    // The resource starts with a table of n four-byte chunk starts, and these are counted from the
    // end of the table.
    const uint8_t* data = table + 4u * n;
    // Puts the little-endian number together byte by byte, so neither the alignment of the table
    // nor the byte order of the machine matters.
    auto start = [table](uint32_t i) {
        return static_cast<uint32_t>(table[4 * i]) | (static_cast<uint32_t>(table[4 * i + 1]) << 8) |
               (static_cast<uint32_t>(table[4 * i + 2]) << 16) | (static_cast<uint32_t>(table[4 * i + 3]) << 24);
    };
    std::vector<uint8_t> out(kChunk);
    for (auto _ : state) {
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t begin = start(i);
            // A chunk ends where the next one starts. The last has no successor, so its end is the
            // stored size less the 4n bytes of the table.
            const uint32_t end = i + 1 < n ? start(i + 1) : entry->storedSize - 4u * n;
            // Set again for each chunk, because uncompress reads it as the room available and
            // overwrites it with the length produced.
            uLongf length = kChunk;
            // A chunk that takes up a full kChunk in the pack is treated as stored raw, so there
            // is nothing to inflate.
            if (end - begin == kChunk) {
                benchmark::DoNotOptimize(data + begin);
                continue;
            }
            if (uncompress(out.data(), &length, data + begin, end - begin) != Z_OK) {
                state.SkipWithError("inflate failed");
                return;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Counts unpacked bytes, as BM_ReadChunked does, so the two rates can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigSize);
}
BENCHMARK(BM_InflateChunksDirect)->Unit(benchmark::kMillisecond);

} // namespace
