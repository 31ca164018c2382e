#pragma once

#include "foundation/data/tables/LogicSurvivalModeData.h"

#include <cstdint>

class LogicJSONArray;
class LogicStaticDataReader;

// The three survival modes ("/logic/liveops.json" / "Survival" / "Modes").
class LogicSurvivalTable {
public:
    static constexpr int32_t MODE_COUNT = 3;

    // Element i fills mode i; more than 3 modes or 4 deck cards are refused.
    void loadModes(const LogicJSONArray* modes, LogicStaticDataReader& reader);

    // Null outside 0..2.
    const LogicSurvivalModeData* getMode(int32_t index) const;

private:
    LogicSurvivalModeData m_modes[MODE_COUNT];
};
