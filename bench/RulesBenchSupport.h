#pragma once

// Shared by the benchmarks over the sample rule set: the static tables read
// from the built live.bin pack.

#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/resources/ResourcePack.h"

#include <benchmark/benchmark.h>

#include <string>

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

// The battle rules (units, levels, rarities), which the game gets with the
// live data at login. The live pack is opened and closed again unless it was
// already open (an application's).
inline bool loadBattleRules(benchmark::State& state)
{
    const f::ResourcePack* live = f::ResourcePack::getSlot(f::ResourcePack::SlotLive);
    const bool wasOpen = live != nullptr && live->getEntryCount() > 0;
    if (!wasOpen) {
        f::ResourcePack::open("live.bin", f::ResourcePack::SlotLive);
    }
    uint32_t length = 0;
    std::string error;
    uint8_t* text = f::ResourcePack::readWhole("/logic/settings.json", f::ResourcePack::SlotLive, 0, length, error);
    if (!wasOpen) {
        f::ResourcePack::close(f::ResourcePack::SlotLive);
    }
    const bool loaded =
        text != nullptr && kv::BattleConfig::load(reinterpret_cast<const char*>(text), static_cast<int32_t>(length));
    delete[] text;
    if (!loaded) {
        state.SkipWithError("the battle rules did not load");
    }
    return loaded;
}

} // namespace rulesbench
