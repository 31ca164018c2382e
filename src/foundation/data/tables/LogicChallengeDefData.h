#pragma once

#include "foundation/data/tables/LogicChallengeLevelData.h"
#include "foundation/text/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A challenge definition with its reward levels.
class LogicChallengeDefData {
public:
    int32_t getLevelCount() const { return static_cast<int32_t>(m_levels.size()); }
    // Null outside 0..count-1.
    const LogicChallengeLevelData* getLevel(int32_t index) const
    {
        return index >= 0 && index < getLevelCount() ? &m_levels[static_cast<std::size_t>(index)] : nullptr;
    }

    int32_t m_id = 0;
    String m_name;
    String m_description;
    std::vector<LogicChallengeLevelData> m_levels;
};
