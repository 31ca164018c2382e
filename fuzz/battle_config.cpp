// Battle configuration texts from the fuzzer: parsing with every fault the
// file can hold, then the lookups and item draws over whatever was stored.
#include "foundation/system/AppError.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/BattleRandom.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) {
        return 0;
    }
    kv::BattleConfig::resetDefaults();
    kv::BattleConfig::load(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));

    kv::BattleRandom random;
    random.setSeed(static_cast<uint32_t>(size));
    int64_t sink = 0;
    for (int32_t type = -1; type <= kv::BattleConfig::UNIT_COUNT; ++type) {
        for (int32_t level : {-1, 0, 1, 5, 12, 24, 127, 1000}) {
            const kv::UnitLevelStats& stats = kv::BattleConfig::getUnitLevelStats(type, level);
            sink += stats.m_health + stats.m_healthLossPerTick;
            sink += kv::BattleConfig::getRelativeLevel(type, level);
        }
        sink += kv::BattleConfig::getUnit(type).m_spawnCount;
    }
    for (int32_t level = -1; level < 30; ++level) {
        sink += kv::BattleConfig::drawItem(level, random, (level & 1) != 0);
    }
    for (int32_t j = 0; j < kv::BattleConfig::PLAYER_LEVEL_COUNT; ++j) {
        sink += kv::BattleConfig::getPlayerLevel(j).m_towerHealth;
    }
    if (sink == 0x7FFFFFFFFFFFFFFF) {
        std::abort(); // keeps the reads from being optimised away
    }
    kv::BattleConfig::release();
    return 0;
}
