#pragma once

#include "foundation/text/String.h"

#include <cstdint>

class LogicJSONArray;
class LogicStaticDataReader;

// A country or area a player can pick ("Regions").
class LogicRegionData {
public:
    static constexpr int32_t REGION_COUNT = 261;

    // Fills records[0..260]; more than 261 elements are refused.
    static void loadAll(const LogicJSONArray* regions, LogicRegionData* records, LogicStaticDataReader& reader);

    String m_name;
    String m_tid;
    String m_displayName;
    bool m_isCountry = false;
    int32_t m_code = 0;
};
