// Static table figures: loading the whole sample rule set from the content
// pack (pack read, parse, every table) and from texts already in memory.
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/resources/ResourcePack.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The content pack of the build's bundle directory in slot 4, or an error.
bool openContentPack(benchmark::State& state)
{
    if (f::ResourcePack::open("live.bin", f::ResourcePack::SlotLive) != 0) {
        state.SkipWithError("live.bin not found in the bundle directory");
        return false;
    }
    return true;
}

std::string readText(const char* path)
{
    int32_t length = 0;
    std::unique_ptr<uint8_t[]> text(LogicStaticData::loadTextFile(path, length));
    return text ? std::string(reinterpret_cast<const char*>(text.get()), static_cast<size_t>(length)) : std::string();
}

void BM_StaticDataLoadFromPack(benchmark::State& state)
{
    if (!openContentPack(state)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(LogicStaticData::load());
    }
    LogicStaticData::unload();
    f::ResourcePack::close(f::ResourcePack::SlotLive);
}
BENCHMARK(BM_StaticDataLoadFromPack)->Unit(benchmark::kMicrosecond);

void BM_StaticDataLoadFromTexts(benchmark::State& state)
{
    if (!openContentPack(state)) {
        return;
    }
    const std::string liveops = readText(LogicStaticData::LIVEOPS_PATH);
    const std::string story = readText(LogicStaticData::STORY_PATH);
    const std::string settings = readText(LogicStaticData::SETTINGS_PATH);
    f::ResourcePack::close(f::ResourcePack::SlotLive);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LogicStaticData::loadFromTexts(liveops.c_str(), story.c_str(), settings.c_str()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(liveops.size() + story.size() + settings.size()));
    LogicStaticData::unload();
}
BENCHMARK(BM_StaticDataLoadFromTexts)->Unit(benchmark::kMicrosecond);

} // namespace
