#pragma once

#include <cstdint>

namespace kv {

// The damage factor (16.16, 0.8 to 1.4) of an attacker against a target by
// their effective levels (the rarity's base plus level steps; level 127
// counts as 127), the difference clamped to -6..6.
int32_t getLevelDamageFactor(int32_t attackerRarity, int32_t attackerLevel, int32_t targetRarity,
                             int32_t targetLevel);

} // namespace kv
