/*
 * Copies the region array into a caller-owned block of REGION_COUNT records, keeping the array
 * order. An oversized array is refused before a record is written, and a shorter one leaves the
 * remaining records as they were, with code 0 and empty texts if they are fresh.
 */
#include "foundation/data/tables/LogicRegionData.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

void LogicRegionData::loadAll(const LogicJSONArray* regions, LogicRegionData* records, LogicStaticDataReader& reader)
{
    if (!reader.checkCapacity(regions, nullptr, REGION_COUNT)) {
        return;
    }
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(regions); ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        const LogicJSONObject* element = reader.getObjectAt(regions, i);
        LogicRegionData& region = records[i];
        region.m_name = reader.getString(element, "Name");
        region.m_tid = reader.getString(element, "TID");
        region.m_displayName = reader.getString(element, "DisplayName");
        region.m_isCountry = reader.getFlag(element, "IsCountry");
        region.m_code = reader.getInt(element, "Code");
    }
}
