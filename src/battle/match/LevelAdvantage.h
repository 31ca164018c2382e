#pragma once

#include <cstdint>

namespace kv {

class GameObject;

// The 16.16 factor (0.8 .. 1.4) by which a side's effect on another grows
// with its lead in effective level: level 127 counts as 127, any other as
// the rarity's BaseLevelCommon + level × BaseLevelAdd; the lead is clamped
// to -6..6.
int32_t levelAdvantageFactor(int32_t rarityA, int32_t levelA, int32_t rarityB, int32_t levelB);

// The factor of a unit's type rarity and level over the root of another
// object: 1.0 when that root has no unit type.
int32_t unitAdvantageOver(const GameObject& unit, const GameObject& other);

} // namespace kv
