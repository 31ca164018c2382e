#pragma once

#include <cstdint>

// One reward level of a challenge definition.
class LogicChallengeLevelData {
public:
    int32_t m_value = 0;
    int32_t m_worldSub = 0;
    int32_t m_rewardGold = 0;
    int32_t m_rewardGems = 0;
    int32_t m_rewardExp = 0;
};
