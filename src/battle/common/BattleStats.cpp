/*
 * Integer helpers for level damage, shown numbers and banner distance. Only formatGroupedNumber
 * keeps state, a static string that holds its last text.
 */
#include "battle/common/BattleStats.h"

#include <string>

#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/RarityConfig.h"

namespace kv {

namespace {

constexpr int32_t kLevelDamageFactors[13] = {52428, 53739, 55050, 56360, 58982, 62259, 65536,
                                             78643, 85196, 88473, 90112, 90603, 91750};

int64_t effectiveDamageLevel(int32_t rarity, int32_t level)
{
    // NO_LEVEL skips the rarity lookup and stands as the effective level itself.
    if (level == BattleConfig::NO_LEVEL) {
        return BattleConfig::NO_LEVEL;
    }
    const RarityConfig& r = BattleConfig::getRarity(rarity);
    return static_cast<int64_t>(r.m_baseLevelCommon) + static_cast<int64_t>(level) * r.m_baseLevelAdd;
}

} // namespace

int32_t getLevelDamageFactor(int32_t attackerRarity, int32_t attackerLevel, int32_t targetRarity,
                             int32_t targetLevel)
{
    int64_t d = effectiveDamageLevel(attackerRarity, attackerLevel) - effectiveDamageLevel(targetRarity, targetLevel);
    // The clamp keeps d + 6 within 0..12, the bounds of the table. Equal levels pick entry 6,
    // 65536, which is a factor of 1.0.
    d = d < -6 ? -6 : (d > 6 ? 6 : d);
    return kLevelDamageFactors[d + 6];
}

int32_t toDisplayValue(int32_t v)
{
    // A stored 409600 is 100 after the shift and shows as 10.
    return (v >> 12) / 10;
}

int32_t scaleEventReward(int32_t value, int32_t factor)
{
    // The product is taken in 64 bits; value 25 with factor 10 gives 250 / 10 + 1 = 26.
    return static_cast<int32_t>(int64_t{value} * factor / 10 + 1);
}

int32_t getUnitEffectTicks(int32_t unit, int32_t level)
{
    if (unit == 26) {
        return level == BattleConfig::NO_LEVEL ? 150 : 12 * level + 150;
    }
    return level == BattleConfig::NO_LEVEL ? 360 : 6 * level + 360;
}

std::string groupedNumberText(int32_t n)
{
    // The longest text, "-2 147 483 648", takes 14 characters and the terminator.
    char text[16];
    char* p = text + sizeof(text) - 1;
    *p = '\0';
    // Negating as unsigned keeps INT32_MIN correct, where a signed negation would overflow.
    uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    int digits = 0;
    do {
        // Digits are written from the right, so 1234567 becomes "1 234 567" with no leading space.
        if (digits != 0 && digits % 3 == 0) {
            *--p = ' ';
        }
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (n < 0) {
        *--p = '-';
    }
    return p;
}

const char* formatGroupedNumber(int32_t n)
{
    static std::string s_groupedNumber;
    s_groupedNumber = groupedNumberText(n);
    return s_groupedNumber.c_str();
}

bool isFarOffset(int32_t a, int32_t b, int32_t dx, int32_t dy)
{
    if (a == 0 && b == 0) {
        return false;
    }
    const int64_t x = dx < 0 ? -int64_t{dx} : dx;
    const int64_t y = dy < 0 ? -int64_t{dy} : dy;
    // An offset of (2, 1) is still near; (2, 2) is far by its sum of 4.
    return x > 2 || y > 2 || x + y > 3;
}

} // namespace kv
