#include "foundation/data/tables/LogicAchievementData.h"

const LogicAchievementTierData* LogicAchievementData::getTier(int32_t index) const
{
    return index >= 0 && index < getTierCount() ? &m_tiers[static_cast<std::size_t>(index)] : nullptr;
}
