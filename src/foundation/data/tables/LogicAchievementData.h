#pragma once

#include "foundation/data/tables/LogicAchievementTierData.h"
#include "foundation/text/String.h"

#include <cstdint>
#include <vector>

// One achievement definition with its tiers in order.
class LogicAchievementData {
public:
    int32_t getTierCount() const { return static_cast<int32_t>(m_tiers.size()); }
    // Null outside 0..count-1.
    const LogicAchievementTierData* getTier(int32_t index) const;
    // The highest tier index the value reaches (-1 when none): the number of
    // tiers whose value it reaches, minus one.
    int32_t getTierForValue(int32_t value) const;
    // The tier to claim next: at index, but never more than one past the
    // highest reached; null past the last tier.
    const LogicAchievementTierData* getTier(int32_t reached, int32_t index) const;

    int32_t m_id = 0;
    String m_name;
    String m_description;
    bool m_hidden = false;
    std::vector<LogicAchievementTierData> m_tiers;
};
