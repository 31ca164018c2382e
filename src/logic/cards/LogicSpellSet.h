#pragma once

#include "logic/LogicArrayList.h"

#include <cstdint>

class LogicMersenneTwister;
class LogicRarityData;

// The cards that can be found up to a level, by rarity, for random draws.
class LogicSpellSet {
public:
    static constexpr int32_t RARITY_COUNT = 4;

    // New set (caller owns) of every card unit unlocked from 0 up to level.
    static LogicSpellSet* create(int32_t level);

    // A card of the rarity drawn with the generator; -1, drawing nothing,
    // when the set holds none.
    int32_t getRandomSpell(LogicMersenneTwister& random, const LogicRarityData& rarity) const;
    // Empty for a rarity outside 0..3.
    const LogicArrayList<int32_t>& getSpells(int32_t rarity) const;

private:
    LogicArrayList<int32_t> m_spells[RARITY_COUNT];
};
