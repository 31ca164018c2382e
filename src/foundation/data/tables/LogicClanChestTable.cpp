/*
 * Reads the first element of the clan chest array into the table and answers threshold lookups by
 * zero-based level.
 */
#include "foundation/data/tables/LogicClanChestTable.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

void LogicClanChestTable::loadChests(const LogicJSONArray* chests, LogicStaticDataReader& reader)
{
    // A null array returns quietly, while one that is present but empty is reported; both leave
    // the fields untouched.
    if (LogicStaticDataReader::sizeOf(chests) < 1) {
        if (chests != nullptr) {
            reader.fail(nullptr, "the clan chest is missing");
        }
        return;
    }
    LogicStaticDataReader::Scope scope(reader, 0);
    const LogicJSONObject* element = reader.getObjectAt(chests, 0);
    m_id = reader.getInt(element, "Id");
    m_chestId = reader.getInt(element, "ChestId");
    m_name = reader.getString(element, "Name");
    if (const LogicJSONArray* thresholds = reader.findArray(element, "TresholdPerLevel")) {
        LogicStaticDataReader::Scope thresholdScope(reader, "TresholdPerLevel");
        // Values past the last level are ignored.
        const int32_t count = thresholds->size() < LEVEL_COUNT ? thresholds->size() : LEVEL_COUNT;
        // A shorter array leaves the later levels as they were: with 5 values on a new table,
        // levels 5..19 stay 0, the same answer getThreshold gives out of range.
        for (int32_t j = 0; j < count; ++j) {
            m_thresholds[j] = reader.getIntAt(thresholds, j);
        }
    }
}

int32_t LogicClanChestTable::getThreshold(int32_t level) const
{
    return level >= 0 && level < LEVEL_COUNT ? m_thresholds[level] : 0;
}
