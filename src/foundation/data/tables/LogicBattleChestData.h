#pragma once

#include <cstdint>

class LogicJSONArray;
class LogicStaticDataReader;

// One step of the battle chest cycle ("Meta" / "BattleChests").
class LogicBattleChestData {
public:
    static constexpr int32_t CYCLE_LENGTH = 4;

    // Fills records[0..3]; elements past position 3 are read and dropped.
    static void loadAll(const LogicJSONArray* battleChests, LogicBattleChestData* records, LogicStaticDataReader& reader);

    int32_t m_chance = 0;
    int32_t m_chestId = 0;
    int32_t m_availAtTrophies = 0;
    int32_t m_loopReset = 0;
};
