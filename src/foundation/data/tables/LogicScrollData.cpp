/*
 * Loads the scroll array into a vector that takes its length from the array, so no capacity check
 * is needed.
 */
#include "foundation/data/tables/LogicScrollData.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

void LogicScrollData::loadAll(const LogicJSONArray* scrolls, std::vector<LogicScrollData>& records,
                              LogicStaticDataReader& reader)
{
    const int32_t count = LogicStaticDataReader::sizeOf(scrolls);
    // assign discards the records of an earlier load and sets the full size up front. Pointers or
    // references into the old contents are no longer valid afterwards.
    records.assign(static_cast<std::size_t>(count), LogicScrollData());
    for (int32_t i = 0; i < count; ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        const LogicJSONObject* element = reader.getObjectAt(scrolls, i);
        records[static_cast<std::size_t>(i)].m_id = reader.getInt(element, "Id");
        records[static_cast<std::size_t>(i)].m_rarity = reader.getInt(element, "Rarity");
        records[static_cast<std::size_t>(i)].m_availAtLevel = reader.getInt(element, "AvailAtLevel");
    }
}
