#pragma once

#include <cstdint>

// One price row of the shop cycle: a stack size with its prices for one
// rarity in one arena range. Rows not filled from the file are empty.
class LogicShopCycleStackData {
public:
    static constexpr int32_t EMPTY_PRICE = 1000000;

    bool isFilled() const { return m_kind == 0; }

    int32_t m_kind = -1;
    int32_t m_stackIndex = -1; // position of the stack in its "Stacks" array
    int32_t m_arenaMin = -1;
    int32_t m_arenaMax = -1;
    int32_t m_rarity = -1;
    int32_t m_stackSize = 0;
    int32_t m_priceGold = EMPTY_PRICE;
    int32_t m_priceGems = EMPTY_PRICE;
    int32_t m_priceGemsMissingSpell = EMPTY_PRICE;
};
