#pragma once

#include "foundation/data/tables/LogicAchievementData.h"

#include <cstdint>
#include <vector>

// A category of achievement definitions: 0 per unit, 1 global.
class LogicAchievementGroup {
public:
    int32_t getDefinitionCount() const { return static_cast<int32_t>(m_definitions.size()); }
    // Null outside 0..count-1.
    const LogicAchievementData* getDefinition(int32_t index) const;

    int32_t m_number = 0;
    std::vector<LogicAchievementData> m_definitions;
};
