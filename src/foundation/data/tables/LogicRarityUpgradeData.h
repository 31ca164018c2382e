#pragma once

#include <cstdint>

// One step of a rarity's upgrade ladder (index = level).
class LogicRarityUpgradeData {
public:
    int32_t m_needed = 0; // cards needed
    int32_t m_cost = 0;   // gold
    int32_t m_exp = 0;
};
