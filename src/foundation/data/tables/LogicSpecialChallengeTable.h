#pragma once

#include "foundation/data/tables/LogicSpecialChallengeData.h"

#include <cstdint>

class LogicJSONArray;
class LogicStaticDataReader;

// The special challenges a battle may name by index 0..2
// ("/logic/liveops.json" / "Challenges" / "Special").
class LogicSpecialChallengeTable {
public:
    static constexpr int32_t ROW_COUNT = 3;

    // Element i fills row i; more than 3 rows or 4 deck cards are refused.
    void loadRows(const LogicJSONArray* rows, LogicStaticDataReader& reader);

    // Null outside 0..2.
    const LogicSpecialChallengeData* getRow(int32_t index) const;

private:
    LogicSpecialChallengeData m_rows[ROW_COUNT];
};
