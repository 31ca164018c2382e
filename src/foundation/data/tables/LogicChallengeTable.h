#pragma once

#include "foundation/data/tables/LogicChallengeData.h"
#include "foundation/data/tables/LogicChallengeDefData.h"
#include "foundation/util/LogicIntArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class LogicJSONArray;
class LogicJSONObject;
class LogicStaticDataReader;

// One set of single-player challenges ("Challenges" / "SP"): definitions with
// reward levels, the challenges, and predefined seeds.
class LogicChallengeTable {
public:
    explicit LogicChallengeTable(int32_t number);
    ~LogicChallengeTable();
    LogicChallengeTable(const LogicChallengeTable&) = delete;
    LogicChallengeTable& operator=(const LogicChallengeTable&) = delete;

    // Reads "Challenges" into sets: set 0 when "SP" has "Defs", else none.
    static void loadAll(const LogicJSONObject* challenges, std::vector<std::unique_ptr<LogicChallengeTable>>& sets,
                        LogicStaticDataReader& reader);

    int32_t getNumber() const { return m_number; }
    const LogicChallengeData* findChallenge(int32_t id) const;
    const LogicChallengeDefData* findDefinition(int32_t id) const;
    // Null when index is negative or past the end.
    const LogicChallengeData* getChallenge(int32_t index) const;
    int32_t getChallengeCount() const { return static_cast<int32_t>(m_challenges.size()); }
    const LogicChallengeDefData* getDefinition(int32_t index) const;
    int32_t getDefinitionCount() const { return static_cast<int32_t>(m_definitions.size()); }
    // Words of ("ChallengeId" << 24) | "Seed".
    const LogicIntArray& getPredefinedSeeds() const { return m_predefinedSeeds; }

private:
    void load(const LogicJSONArray* definitions, const LogicJSONArray* items, const LogicJSONArray* predefined,
              LogicStaticDataReader& reader);

    int32_t m_number;
    std::vector<LogicChallengeDefData> m_definitions;
    std::vector<std::unique_ptr<LogicChallengeData>> m_challenges;
    LogicIntArray m_predefinedSeeds;
};
