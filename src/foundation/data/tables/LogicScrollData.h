#pragma once

#include <cstdint>
#include <vector>

class LogicJSONArray;
class LogicStaticDataReader;

// One story scroll ("/logic/story.json" / "Scrolls").
class LogicScrollData {
public:
    // One record per element, in array order.
    static void loadAll(const LogicJSONArray* scrolls, std::vector<LogicScrollData>& records, LogicStaticDataReader& reader);

    int32_t m_id = 0;
    int32_t m_rarity = 0;
    int32_t m_availAtLevel = 0;
};
