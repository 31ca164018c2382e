/*
 * Holds the settings of one chest type as plain public fields, filled from JSON by loadAll through
 * the private load.
 */
#pragma once

#include "foundation/text/String.h"

#include <cstdint>

class LogicJSONArray;
class LogicJSONObject;
class LogicStaticDataReader;

// One chest type ("Meta" / "Chests", type = position 0..18). Chances are
// one-in-N values.
class LogicChestData {
public:
    // Callers of loadAll must provide at least this many records, since it can't check the array
    // behind the pointer.
    static constexpr int32_t CHEST_TYPE_COUNT = 19;

    // Fills records[0..18]; more than 19 elements are refused.
    static void loadAll(const LogicJSONArray* chests, LogicChestData* records, LogicStaticDataReader& reader);

    String m_name;
    int32_t m_id = 0;
    int32_t m_randomSpells = 0;
    int32_t m_legendaryChance = 0;
    int32_t m_epicChance = 0;
    int32_t m_rareChance = 0;
    // Zero only until loaded; load passes 1 as this field's default.
    int32_t m_commonChance = 0;
    int32_t m_minGoldPerCard = 0;
    int32_t m_maxGoldPerCard = 0;
    int32_t m_minGems = 0;
    int32_t m_maxGems = 0;
    int32_t m_gemChance = 0;
    int32_t m_differentSpellCount = 0;
    int32_t m_differentSpellCountMaxEpic = 0;

private:
    void load(const LogicJSONObject* element, LogicStaticDataReader& reader);
};
