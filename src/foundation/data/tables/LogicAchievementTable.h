#pragma once

#include "foundation/data/tables/LogicAchievementEntryData.h"
#include "foundation/data/tables/LogicAchievementGroup.h"

#include <cstdint>
#include <vector>

class LogicJSONArray;
class LogicJSONObject;
class LogicStaticDataReader;

// The achievement definitions ("Achievements"): per-unit ones ("DefsUnit"),
// global ones ("DefsGlobal") and the entries that bind them ("Achs").
class LogicAchievementTable {
public:
    static constexpr int32_t GROUP_COUNT = 2;

    void load(const LogicJSONObject* achievements, LogicStaticDataReader& reader);

    int32_t getGroupCount() const { return static_cast<int32_t>(m_groups.size()); }
    // Null outside 0..count-1.
    const LogicAchievementGroup* getGroup(int32_t index) const;
    // First definition with the id, groups in order; null when none.
    const LogicAchievementData* findDefinition(int32_t id) const;
    int32_t getEntryCount() const { return static_cast<int32_t>(m_entries.size()); }
    const LogicAchievementEntryData* getEntry(int32_t index) const;
    const LogicAchievementEntryData* findEntryById(int32_t entryId) const;
    const LogicAchievementEntryData* findAchievement(int32_t achievementId, int32_t referenceId) const;

private:
    void loadGroup(int32_t number, const LogicJSONArray* definitions, LogicStaticDataReader& reader);

    std::vector<LogicAchievementGroup> m_groups;
    std::vector<LogicAchievementEntryData> m_entries;
};
