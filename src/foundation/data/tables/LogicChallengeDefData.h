#pragma once

#include "foundation/data/tables/LogicChallengeLevelData.h"
#include "foundation/text/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A challenge definition with its reward levels (tiers) in order.
class LogicChallengeDefData {
public:
    int32_t getLevelCount() const { return static_cast<int32_t>(m_levels.size()); }
    // Null outside 0..count-1.
    const LogicChallengeLevelData* getLevel(int32_t index) const
    {
        return index >= 0 && index < getLevelCount() ? &m_levels[static_cast<std::size_t>(index)] : nullptr;
    }

    // Sets the id and reserves room for the tiers.
    void init(int32_t id, int32_t tierCapacity)
    {
        m_id = id;
        m_levels.reserve(tierCapacity > 0 ? static_cast<std::size_t>(tierCapacity) : 0);
    }
    // Inserts at index (clamped to 0..count); later tiers move up one.
    void insertTier(int32_t index, int32_t worldSub, int32_t value, int32_t rewardGold, int32_t rewardGems,
                    int32_t rewardExp)
    {
        LogicChallengeLevelData tier;
        tier.m_value = value;
        tier.m_worldSub = worldSub;
        tier.m_rewardGold = rewardGold;
        tier.m_rewardGems = rewardGems;
        tier.m_rewardExp = rewardExp;
        const int32_t at = index < 0 ? 0 : index > getTierCount() ? getTierCount() : index;
        m_levels.insert(m_levels.begin() + at, tier);
    }
    int32_t getTierCount() const { return getLevelCount(); }
    // Tiers whose value the wins reach, minus one: -1 when none is reached.
    int32_t getTierIndexForValue(int32_t wins) const
    {
        int32_t reached = 0;
        for (const LogicChallengeLevelData& tier : m_levels) {
            if (tier.m_value <= wins) {
                ++reached;
            }
        }
        return reached - 1;
    }
    // The tier at index, but never past the one after the reached tier; null
    // past the last.
    const LogicChallengeLevelData* getTier(int32_t reached, int32_t index) const
    {
        const int32_t limit = reached + 1;
        return getLevel(index < limit ? index : limit);
    }

    int32_t m_id = 0;
    String m_name;
    String m_description;
    std::vector<LogicChallengeLevelData> m_levels;
};
