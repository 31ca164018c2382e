/*
 * Copies the battle chest steps from JSON into a caller-supplied array of four records, leaving
 * records without an element untouched.
 */
#include "foundation/data/tables/LogicBattleChestData.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

void LogicBattleChestData::loadAll(const LogicJSONArray* battleChests, LogicBattleChestData* records,
                                   LogicStaticDataReader& reader)
{
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(battleChests); ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        const LogicJSONObject* element = reader.getObjectAt(battleChests, i);
        const int32_t chestId = reader.getInt(element, "ChestId");
        const int32_t chance = reader.getInt(element, "Chance");
        const int32_t availAtTrophies = reader.getInt(element, "AvailAtTrophies");
        const int32_t loopReset = reader.getInt(element, "LoopReset");
        // Tested after the reads, so with six elements the one at index 4 still passes through the
        // reader and is dropped, and the loop ends before index 5.
        if (i >= CYCLE_LENGTH) {
            break;
        }
        records[i].m_chance = chance;
        records[i].m_chestId = chestId;
        records[i].m_availAtTrophies = availAtTrophies;
        records[i].m_loopReset = loopReset;
    }
}
