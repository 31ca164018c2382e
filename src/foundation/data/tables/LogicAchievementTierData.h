#pragma once

#include <cstdint>

// One tier of an achievement: the threshold and its rewards.
class LogicAchievementTierData {
public:
    int32_t m_value = 0;
    int32_t m_rewardGold = 0;
    int32_t m_rewardGems = 0;
    int32_t m_rewardExp = 0;
};
