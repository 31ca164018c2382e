// Variable-length int write and read throughput, per value width.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "codec/ByteStream.h"

namespace {

constexpr int32_t kValues = 4096;

// Arg 0..4: values needing 1, 2, 3, 5 bytes, or a mix of every width and sign.
std::vector<int32_t> makeValues(int64_t kind)
{
    std::vector<int32_t> values;
    values.reserve(kValues);
    // The xorshift below needs a start other than zero, as zero would stay zero for good. Being
    // fixed, it gives the write and read benchmarks the same values.
    uint32_t x = 0x9E3779B9u;
    for (int32_t i = 0; i < kValues; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        switch (kind) {
        case 0: values.push_back(static_cast<int32_t>(x % 64)); break;
        // 64 to 8191; the next case takes over at 8192 and ends at 1048575.
        case 1: values.push_back(static_cast<int32_t>(64 + x % 8128)); break;
        case 2: values.push_back(static_cast<int32_t>(8192 + x % 1040384)); break;
        // Setting the top bit makes each value negative.
        case 3: values.push_back(static_cast<int32_t>(x | 0x80000000u)); break;
        // The low five bits choose a signed shift of 0 to 31: a shift of 0 keeps the whole value,
        // one of 31 leaves 0 or -1.
        default: values.push_back(static_cast<int32_t>(x) >> (x & 31u)); break;
        }
    }
    return values;
}

// kind indexes the array unchecked, so it must be 0 to 4, the range both benchmarks are registered
// with.
const char* label(int64_t kind)
{
    static const char* const names[] = {"1-byte", "2-byte", "3-byte", "5-byte", "mixed"};
    return names[kind];
}

void BM_VIntWrite(benchmark::State& state)
{
    const std::vector<int32_t> values = makeValues(state.range(0));
    // Room for five bytes per value, the widest kind, so the buffer need not grow while being
    // timed.
    ByteStream stream(kValues * 5);
    int64_t bytes = 0;
    for (auto _ : state) {
        stream.resetOffset();
        for (int32_t v : values) {
            stream.writeVInt(v);
        }
        bytes += stream.getOffset();
        benchmark::DoNotOptimize(stream.getByteArray());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    state.SetBytesProcessed(bytes);
    state.SetLabel(label(state.range(0)));
    stream.destruct();
}

void BM_VIntRead(benchmark::State& state)
{
    const std::vector<int32_t> values = makeValues(state.range(0));
    ByteStream stream(kValues * 5);
    for (int32_t v : values) {
        stream.writeVInt(v);
    }
    // Taken before the first rewind, which would lose the written length.
    const int32_t length = stream.getOffset();
    for (auto _ : state) {
        stream.resetOffset();
        // Unsigned, so that the sum may wrap; overflow of a signed sum would be undefined.
        uint32_t sum = 0;
        for (int32_t i = 0; i < kValues; ++i) {
            sum += static_cast<uint32_t>(stream.readVInt());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    state.SetBytesProcessed(state.iterations() * length);
    state.SetLabel(label(state.range(0)));
    stream.destruct();
}

} // namespace

BENCHMARK(BM_VIntWrite)->DenseRange(0, 4);
BENCHMARK(BM_VIntRead)->DenseRange(0, 4);
