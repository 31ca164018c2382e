#pragma once

#include <cstdint>

namespace kv {

// Level conversions between unit types by their rarities.
class UnitLevels {
public:
    // The level a part of unitType shows for a head of headType at
    // headLevel: 127 stays 127; else the head rarity's base (common or rare
    // by the part's rarity) plus headLevel steps; 0 for a part rarity other
    // than 0 or 1.
    static int32_t displayLevel(int headType, int32_t headLevel, int partType);
    // The card level of unitType whose display level is displayLevel: the
    // steps above the rarity's base, at least 0; 127 stays 127.
    static int32_t cardLevel(int unitType, int32_t displayLevel);
};

} // namespace kv
