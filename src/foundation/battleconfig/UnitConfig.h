#pragma once

#include "foundation/text/String.h"
#include "foundation/battleconfig/UnitLevelStats.h"

#include <cstdint>

namespace kv {

// One unit type of the battle configuration, with its stats at every level
// slot. The values are the ones in place before any load.
struct UnitConfig {
    static constexpr int32_t LEVEL_SLOT_COUNT = 25;

    String m_name;
    int32_t m_type = 0;
    int32_t m_loaded = 0; // 1 once filled from a file
    UnitLevelStats m_levels[LEVEL_SLOT_COUNT];
    int32_t m_spawnCount = 1;
    int32_t m_spawnInterval = 0;
    int32_t m_spawnRandomDir = 0;
    int32_t m_spawnRandomPos = 0;
    int32_t m_spawnUnit = 0;
    int32_t m_availableAtLevel = -1;
    int32_t m_castingTimeTicks = 30;
    int32_t m_manaCostSlots = 4;
    int32_t m_rarity = 1;
    int32_t m_role = 0;
    float m_uiHealthBarOffset = 0.05f;
    float m_attackRate = 500.0f; // 1 / Attack, 0 for an Attack of 0
    float m_shield = 1.0f;
    float m_hitDamageImpulse = 0.0f; // always a whole number
    int32_t m_hitInterval = 60;
    int32_t m_hitAnimDelay = 30;
    int32_t m_hitAnimDelayAudio = 10;
    int32_t m_healthDegeneratePerTick = 0;
    float m_shockwaveResist = 1.0f;
    float m_slingMaxAngle = 3.0f;
    float m_slingMinAngle = -3.0f;
    float m_slingMaxVelocity = 12.0f;
    float m_slingMinVelocity = 0.5f;
    float m_slingTrajectorySecs = 1.0f;
    float m_battleIntensity = 1.0f;
};

} // namespace kv
