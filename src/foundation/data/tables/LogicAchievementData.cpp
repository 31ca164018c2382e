/*
 * Looks up achievement tiers by index, by value reached and by claim progress.
 */
#include "foundation/data/tables/LogicAchievementData.h"

#include "foundation/util/WrapInt.h"

const LogicAchievementTierData* LogicAchievementData::getTier(int32_t index) const
{
    return index >= 0 && index < getTierCount() ? &m_tiers[static_cast<std::size_t>(index)] : nullptr;
}

int32_t LogicAchievementData::getTierForValue(int32_t value) const
{
    // Counts all matches: thresholds 10, 50, 100 and value 60 give 2, so index 1.
    int32_t reached = 0;
    for (const LogicAchievementTierData& tier : m_tiers) {
        if (value >= tier.m_value) {
            ++reached;
        }
    }
    return reached - 1;
}

const LogicAchievementTierData* LogicAchievementData::getTier(int32_t reached, int32_t index) const
{
    // Reached 1 and index 5 give tier 2.
    const int32_t next = WrapInt::add(reached, 1);
    return getTier(index < next ? index : next);
}
