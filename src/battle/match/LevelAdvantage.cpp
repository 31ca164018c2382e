/*
 * Turns the gap between two effective levels into a fixed-point multiplier from a table.
 * unitAdvantageOver feeds it from two objects and judges the second by its root.
 */
#include "battle/match/LevelAdvantage.h"

#include "battle/objects/GameObject.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/RarityConfig.h"
#include "foundation/battleconfig/UnitConfig.h"

namespace kv {

namespace {

// Index 6 is an even match, 65536 or 1.0. A lead of 2 reads index 8, 85196, about 1.3.
constexpr int32_t kAdvantageTable[13] = {52428, 53739, 55050, 56360, 58982, 62259, 65536,
                                         78643, 85196, 88473, 90112, 90603, 91750};

int32_t effectiveLevel(int32_t rarity, int32_t level)
{
    if (level == 127) {
        return 127;
    }
    const RarityConfig& r = BattleConfig::getRarity(rarity);
    return static_cast<int32_t>(static_cast<uint32_t>(r.m_baseLevelCommon) +
                                static_cast<uint32_t>(level) * static_cast<uint32_t>(r.m_baseLevelAdd));
}

} // namespace

int32_t levelAdvantageFactor(int32_t rarityA, int32_t levelA, int32_t rarityB, int32_t levelB)
{
    // Widened to 64 bits so that extreme levels cannot overflow before the clamp, which also keeps
    // the table index within 0 to 12.
    int64_t d = static_cast<int64_t>(effectiveLevel(rarityA, levelA)) - effectiveLevel(rarityB, levelB);
    d = d < -6 ? -6 : (d > 6 ? 6 : d);
    return kAdvantageTable[d + 6];
}

int32_t unitAdvantageOver(const GameObject& unit, const GameObject& other)
{
    const GameObject* root = other.root != nullptr ? other.root : &other;
    if (root->unitType < 0) {
        return 65536;
    }
    return levelAdvantageFactor(BattleConfig::getUnit(unit.unitType).m_rarity, unit.level,
                                BattleConfig::getUnit(root->unitType).m_rarity, root->level);
}

} // namespace kv
