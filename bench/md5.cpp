/*
 * Times MD5 over memory buffers from 16 bytes to 1 MiB, and over one short string through to its
 * hex text; each pass builds a fresh MD5 object, so setup and finalising are counted too.
 */
#include "foundation/util/MD5.h"

#include "foundation/text/String.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void BM_MD5Bytes(benchmark::State& state)
{
    std::vector<uint8_t> data(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < data.size(); ++i) {
        // The cast keeps the low eight bits: i = 2 gives 279, stored as 23.
        data[i] = static_cast<uint8_t>(i * 131 + 17);
    }
    for (auto _ : state) {
        MD5 md5;
        md5.update(data.data(), static_cast<uint32_t>(data.size()));
        md5.finalize();
        benchmark::DoNotOptimize(md5.getDigest());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MD5Bytes)->Arg(16)->Arg(64)->Arg(1024)->Arg(64 * 1024)->Arg(1 << 20);

// The billing username case: a short decimal text to hex digest.
void BM_MD5ShortTextHex(benchmark::State& state)
{
    String text("-4294967296");
    for (auto _ : state) {
        MD5 md5(text);
        String hex = md5.hexdigest();
        benchmark::DoNotOptimize(hex.getByteLength());
    }
}
BENCHMARK(BM_MD5ShortTextHex);

} // namespace
