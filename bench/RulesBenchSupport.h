#pragma once

// Shared by the benchmarks over the sample rule set: the static tables read
// from the built live.bin pack.

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/resources/ResourcePack.h"

#include <benchmark/benchmark.h>

namespace rulesbench {

// False (the benchmark skipped with the reason) when the rules did not load.
inline bool loadSampleRules(benchmark::State& state)
{
    if (f::ResourcePack::open("live.bin", f::ResourcePack::SlotLive) != 0) {
        state.SkipWithError("live.bin not found in the bundle directory");
        return false;
    }
    const bool loaded = LogicStaticData::load();
    f::ResourcePack::close(f::ResourcePack::SlotLive);
    if (!loaded) {
        state.SkipWithError(LogicStaticData::getLoadError());
    }
    return loaded;
}

} // namespace rulesbench
