#pragma once

// Shared by the battle benchmarks: the sample packs with the battle rules,
// unit prototypes and resource catalogue, loaded once.

#include "battle/runner/HeadlessBattle.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"

#include <cstdlib>
#include <string>

namespace battlebench {

inline bool loadBattleData()
{
    static const bool loaded = [] {
        f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
        std::string error;
        const bool ok = f::ResourcePack::open("data.bin", 0) == 0 && f::ResourcePack::open("live.bin", 4) == 0 &&
                        kv::HeadlessBattle::loadData(error);
        // Prototypes and catalogue go before the process's static tables.
        std::atexit([] { kv::HeadlessBattle::releaseData(); });
        return ok;
    }();
    return loaded;
}

} // namespace battlebench
