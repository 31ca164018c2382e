#include "battle/common/BattleStats.h"

#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/RarityConfig.h"

namespace kv {

namespace {

constexpr int32_t kLevelDamageFactors[13] = {52428, 53739, 55050, 56360, 58982, 62259, 65536,
                                             78643, 85196, 88473, 90112, 90603, 91750};

int64_t effectiveDamageLevel(int32_t rarity, int32_t level)
{
    if (level == BattleConfig::NO_LEVEL) {
        return BattleConfig::NO_LEVEL;
    }
    const RarityConfig& r = BattleConfig::getRarity(rarity);
    return static_cast<int64_t>(r.m_baseLevelCommon) + static_cast<int64_t>(level) * r.m_baseLevelAdd;
}

} // namespace

int32_t getLevelDamageFactor(int32_t attackerRarity, int32_t attackerLevel, int32_t targetRarity,
                             int32_t targetLevel)
{
    int64_t d = effectiveDamageLevel(attackerRarity, attackerLevel) - effectiveDamageLevel(targetRarity, targetLevel);
    d = d < -6 ? -6 : (d > 6 ? 6 : d);
    return kLevelDamageFactors[d + 6];
}

} // namespace kv
