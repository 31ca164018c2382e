#pragma once

#include "foundation/text/String.h"

#include <cstdint>

namespace kv {

// One card rarity of the battle configuration (0 common .. 3 legendary).
struct RarityConfig {
    String m_name;
    int32_t m_baseLevelCommon = 0;
    int32_t m_baseLevelRare = 0;
    int32_t m_baseLevelAdd = 1;
    int32_t m_tournamentLevel = 0;
    int32_t m_upgradeLevelCount = 10;
    int32_t m_eventChance = 10;
};

} // namespace kv
