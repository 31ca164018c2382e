#pragma once

#include "foundation/text/String.h"

#include <cstdint>

class LogicJSONArray;
class LogicStaticDataReader;

// The clan crown chest ("/logic/liveops.json" / "ClanChest" / "Chests"):
// its chest id and the crowns needed for each of its 20 levels.
class LogicClanChestTable {
public:
    static constexpr int32_t LEVEL_COUNT = 20;

    // Element 0 fills the record; an empty array is a fault.
    void loadChests(const LogicJSONArray* chests, LogicStaticDataReader& reader);

    int32_t getId() const { return m_id; }
    int32_t getChestId() const { return m_chestId; }
    const String& getName() const { return m_name; }
    // 0 outside 0..19.
    int32_t getThreshold(int32_t level) const;

private:
    int32_t m_id = 0;
    int32_t m_chestId = -1;
    String m_name;
    int32_t m_thresholds[LEVEL_COUNT] = {};
};
