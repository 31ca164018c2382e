#pragma once

#include "foundation/data/tables/LogicRarityUpgradeData.h"
#include "foundation/text/String.h"

#include <cstdint>
#include <vector>

class LogicJSONArray;
class LogicJSONObject;
class LogicStaticDataReader;

// One card rarity ("Meta" / "Rarities": 0 common, 1 rare, 2 epic, 3
// legendary) with its balance values and upgrade ladder.
class LogicRarityData {
public:
    static constexpr int32_t RARITY_COUNT = 4;
    // Upgrade ladders are short; a larger count is refused rather than allocated.
    static constexpr int32_t MAX_UPGRADE_LEVEL_COUNT = 127;

    // Fills records[0..3]; more than 4 elements are refused.
    static void loadAll(const LogicJSONArray* rarities, LogicRarityData* records, LogicStaticDataReader& reader);

    int32_t getUpgradeCount() const { return static_cast<int32_t>(m_upgrades.size()); }
    // Null outside 0..count-1.
    const LogicRarityUpgradeData* getUpgrade(int32_t level) const;

    String m_name;
    int32_t m_index = 0;
    int32_t m_balanceMultiplier = 0;
    int32_t m_upgradeLevelCount = 0;
    int32_t m_chanceWeight = 0;
    int32_t m_sortCapacity = 0;
    int32_t m_goldConversionValue = 0;
    int32_t m_refundGemsPerCard = 0;
    int32_t m_donateCapacity = 0;
    int32_t m_donateRewardGold = 0;
    int32_t m_donateRewardXp = 0;
    int32_t m_baseLevelCommon = 0;
    int32_t m_baseLevelRare = 0;
    int32_t m_baseLevelAdd = 0;
    int32_t m_tournamentLevel = 0;
    std::vector<LogicRarityUpgradeData> m_upgrades;

private:
    void load(int32_t index, const LogicJSONObject* element, LogicStaticDataReader& reader);
};
