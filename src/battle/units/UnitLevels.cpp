#include "battle/units/UnitLevels.h"

#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/RarityConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/util/WrapInt.h"

namespace kv {

int32_t UnitLevels::cardLevel(int unitType, int32_t displayLevel)
{
    if (displayLevel == BattleConfig::NO_LEVEL) {
        return BattleConfig::NO_LEVEL;
    }
    const RarityConfig& r = BattleConfig::getRarity(BattleConfig::getUnit(unitType).m_rarity);
    // A step of 0 in the rules would divide by zero: no steps then.
    const int32_t above = WrapInt::sub(displayLevel, r.m_baseLevelCommon);
    const int32_t steps = WrapInt::divide(above, r.m_baseLevelAdd);
    return steps > 0 ? steps : 0;
}

} // namespace kv
