/*
 * Fills the caller's region records from a JSON array, element i going to record i.
 */
#include "foundation/LogicRegionData.h"

#include "foundation/LogicJSONArray.h"
#include "foundation/LogicJSONObject.h"
#include "foundation/LogicStaticDataReader.h"

void LogicRegionData::loadAll(const LogicJSONArray* regions, LogicRegionData* records, LogicStaticDataReader& reader)
{
    // The loop below runs to the size of regions, so a refused capacity check must return before a
    // record is written.
    if (!reader.checkCapacity(regions, nullptr, REGION_COUNT)) {
        return;
    }
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(regions); ++i) {
        // Lives for one iteration, so it covers just the reads of element i.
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
