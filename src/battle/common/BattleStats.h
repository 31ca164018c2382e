#pragma once

#include <cstdint>
#include <string>

namespace kv {

// The damage factor (16.16, 0.8 to 1.4) of an attacker against a target by
// their effective levels (the rarity's base plus level steps; level 127
// counts as 127), the difference clamped to -6..6.
int32_t getLevelDamageFactor(int32_t attackerRarity, int32_t attackerLevel, int32_t targetRarity,
                             int32_t targetLevel);

// Health and damage are stored x 4096 and shown in tens.
int32_t toDisplayValue(int32_t v);

// A battle event reward of kinds 10 and 11 as counted and shown.
int32_t scaleEventReward(int32_t value, int32_t factor);

// Ticks a unit's effect lasts at a level, for the card information.
int32_t getUnitEffectTicks(int32_t unit, int32_t level);

// Decimal text with a space between groups of three digits.
std::string groupedNumberText(int32_t n);
// The same in one shared buffer that the next call overwrites: two calls in
// one expression show one number twice (use groupedNumberText there).
const char* formatGroupedNumber(int32_t n);

// Whether a player banner lies far from another: never when a and b are
// both 0, else more than 2 along an axis or more than 3 in all.
bool isFarOffset(int32_t a, int32_t b, int32_t dx, int32_t dy);

} // namespace kv
