#pragma once

#include <cstdint>

// Binds an achievement entry id to a definition and a reference (such as a unit).
class LogicAchievementEntryData {
public:
    int32_t m_id = 0;
    int32_t m_achievementId = 0;
    int32_t m_referenceId = 0;
};
