/*
 * Fills the caller's unit records from a JSON array, the array position becoming the unit index.
 * Records past the array's end are left untouched, so they stay not present.
 */
#include "foundation/data/tables/LogicUnitData.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

void LogicUnitData::loadAll(const LogicJSONArray* units, LogicUnitData* records, LogicStaticDataReader& reader)
{
    // Must precede the loop, which writes records[i] unchecked; the caller provides 128 records.
    if (!reader.checkCapacity(units, nullptr, UNIT_COUNT)) {
        return;
    }
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(units); ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        records[i].load(i, reader.getObjectAt(units, i), reader);
    }
}

void LogicUnitData::load(int32_t index, const LogicJSONObject* element, LogicStaticDataReader& reader)
{
    const LogicJSONObject* meta = reader.getObject(element, "Meta");
    m_index = index;
    m_present = 1;
    m_name = reader.getString(element, "Name");
    // Opened only after "Name" is read, because that key sits on the element itself and not under
    // "Meta".
    LogicStaticDataReader::Scope scope(reader, "Meta");
    m_availableAtLevel = reader.getInt(meta, "AvailableAtLevel");
    m_rarity = reader.getInt(meta, "Rarity");
    m_manaCostSlots = reader.getInt(meta, "ManaCostSlots", DEFAULT_MANA_COST_SLOTS);
    m_isCard = reader.getInt(meta, "IsCard", 0);
    m_cardDataId = reader.getInt(meta, "CardDataId", -1);
    // Card ids index this table.
    reader.checkRange(m_cardDataId, "CardDataId", -1, UNIT_COUNT - 1);
}
