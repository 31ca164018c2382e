/*
 * Fills a caller-owned array of chest records from a JSON array, matching them by position.
 * loadAll checks the size once, then has each record load itself; records beyond the last element
 * keep the values they had.
 */
#include "foundation/data/tables/LogicChestData.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

void LogicChestData::loadAll(const LogicJSONArray* chests, LogicChestData* records, LogicStaticDataReader& reader)
{
    // The records come as a bare pointer without a length, so this check must precede the loop: a
    // 20th element would be written past the caller's array.
    if (!reader.checkCapacity(chests, nullptr, CHEST_TYPE_COUNT)) {
        return;
    }
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(chests); ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        records[i].load(reader.getObjectAt(chests, i), reader);
    }
}

void LogicChestData::load(const LogicJSONObject* element, LogicStaticDataReader& reader)
{
    m_id = reader.getInt(element, "Id");
    m_name = reader.getString(element, "Name");
    m_randomSpells = reader.getInt(element, "RandomSpells");
    m_legendaryChance = reader.getInt(element, "LegendaryChance");
    m_epicChance = reader.getInt(element, "EpicChance");
    m_rareChance = reader.getInt(element, "RareChance");
    // The default here is 1, which under the one-in-N rule means certain.
    m_commonChance = reader.getInt(element, "CommonChance", 1);
    m_minGoldPerCard = reader.getInt(element, "MinGoldPerCard");
    m_maxGoldPerCard = reader.getInt(element, "MaxGoldPerCard");
    m_minGems = reader.getInt(element, "MinGems");
    m_maxGems = reader.getInt(element, "MaxGems");
    m_gemChance = reader.getInt(element, "GemChance");
    m_differentSpellCount = reader.getInt(element, "DifferentSpellCount");
    m_differentSpellCountMaxEpic = reader.getInt(element, "DifferentSpellCountMaxEpic");
}
