#pragma once

#include <cstdint>

namespace kv {

// Level conversions between unit types by their rarities.
class UnitLevels {
public:
    // The card level of unitType whose display level is displayLevel: the
    // steps above the rarity's base, at least 0; 127 stays 127.
    static int32_t cardLevel(int unitType, int32_t displayLevel);
};

} // namespace kv
