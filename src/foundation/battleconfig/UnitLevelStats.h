#pragma once

#include <cstdint>

namespace kv {

// A unit's battle stats at one level slot. After loading, the first seven
// are whole values times 4096; the health lost per tick is already in that
// scale. Before any load every slot holds the unscaled defaults below.
struct UnitLevelStats {
    int32_t m_damageTower = 1500;
    int32_t m_damageUnit = 0;
    int32_t m_damageSpecial = 0;
    int32_t m_damageUnitCritical = 0;
    int32_t m_damageArea = 0;
    int32_t m_damageStomp = 0;
    int32_t m_health = 5000;
    int32_t m_healthLossPerTick = 0;
};

} // namespace kv
