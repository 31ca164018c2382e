/*
 * Builds the single-player challenge set from parsed JSON and answers lookups on it by id or by
 * position. loadAll takes the arrays out of "SP" and hands them to load, which fills the
 * definitions, the challenges and the packed seeds in that order, with reader scopes opened around
 * the elements. The lookups return pointers into the set's own storage, so a pointer is good only
 * while its set lives.
 */
#include "foundation/data/tables/LogicChallengeTable.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

LogicChallengeTable::LogicChallengeTable(int32_t number) : m_number(number) {}

LogicChallengeTable::~LogicChallengeTable() = default;

void LogicChallengeTable::loadAll(const LogicJSONObject* challenges,
                                  std::vector<std::unique_ptr<LogicChallengeTable>>& sets,
                                  LogicStaticDataReader& reader)
{
    const LogicJSONObject* singlePlayer = reader.getObject(challenges, "SP");
    LogicStaticDataReader::Scope scope(reader, "SP");
    const LogicJSONArray* definitions = reader.findArray(singlePlayer, "Defs");
    // Clearing comes before the null check, so input without "Defs" ends with no sets instead of
    // keeping old ones. It also destroys earlier sets, along with all that was looked up in them.
    sets.clear();
    sets.reserve(2);
    if (definitions == nullptr) {
        return;
    }
    const LogicJSONArray* items = reader.getArray(singlePlayer, "Items");
    const LogicJSONArray* predefined = reader.getArray(singlePlayer, "Predef");
    sets.push_back(std::make_unique<LogicChallengeTable>(0));
    sets.back()->load(definitions, items, predefined, reader);
}

void LogicChallengeTable::load(const LogicJSONArray* definitions, const LogicJSONArray* items,
                               const LogicJSONArray* predefined, LogicStaticDataReader& reader)
{
    {
        LogicStaticDataReader::Scope scope(reader, "Defs");
        const int32_t count = LogicStaticDataReader::sizeOf(definitions);
        m_definitions.resize(static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            LogicStaticDataReader::Scope elementScope(reader, i);
            const LogicJSONObject* element = reader.getObjectAt(definitions, i);
            // This reference stays valid through the loop because the vector got its full size
            // beforehand; growing m_definitions inside the loop could move the elements.
            LogicChallengeDefData& definition = m_definitions[static_cast<std::size_t>(i)];
            definition.m_id = reader.getInt(element, "Id");
            definition.m_name = reader.getString(element, "Name");
            definition.m_description = reader.getString(element, "Desc");
            const LogicJSONArray* levels = reader.getArray(element, "Levels");
            const int32_t levelCount = LogicStaticDataReader::sizeOf(levels);
            // Levels keep their order from the input. getTierIndexForValue counts the levels whose
            // value is reached and uses that count as a position, so it relies on ascending
            // "Value": with 0, 3, 6 and 4 wins, two are reached and the index is 1.
            definition.m_levels.resize(static_cast<std::size_t>(levelCount));
            LogicStaticDataReader::Scope levelsScope(reader, "Levels");
            for (int32_t j = 0; j < levelCount; ++j) {
                LogicStaticDataReader::Scope levelScope(reader, j);
                const LogicJSONObject* levelElement = reader.getObjectAt(levels, j);
                LogicChallengeLevelData& level = definition.m_levels[static_cast<std::size_t>(j)];
                level.m_value = reader.getInt(levelElement, "Value");
                level.m_rewardGold = reader.getInt(levelElement, "RewardGold");
                level.m_rewardGems = reader.getInt(levelElement, "RewardGems");
                level.m_rewardExp = reader.getInt(levelElement, "RewardExp");
                level.m_worldSub = reader.getInt(levelElement, "WorldSub");
            }
        }
    }
    {
        LogicStaticDataReader::Scope scope(reader, "Items");
        const int32_t count = LogicStaticDataReader::sizeOf(items);
        m_challenges.clear();
        m_challenges.reserve(static_cast<std::size_t>(count));
        for (int32_t b = 0; b < count; ++b) {
            LogicStaticDataReader::Scope elementScope(reader, b);
            // LogicChallengeData can't be copied, so the vector holds pointers, which also keeps
            // each challenge at a fixed address.
            m_challenges.push_back(std::make_unique<LogicChallengeData>());
            m_challenges.back()->load(reader.getObjectAt(items, b), reader);
        }
    }
    {
        LogicStaticDataReader::Scope scope(reader, "Predef");
        for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(predefined); ++i) {
            LogicStaticDataReader::Scope elementScope(reader, i);
            const LogicJSONObject* element = reader.getObjectAt(predefined, i);
            const int32_t challengeId = reader.getInt(element, "ChallengeId");
            const int32_t seed = reader.getInt(element, "Seed");
            // The id goes in the top 8 bits and the seed in the low 24: id 3 with seed 5 gives
            // 50331653. A seed outside 0..16777215 would spill into the id bits. The shift is done
            // unsigned because ids from 128 up reach the sign bit, so such words are negative and
            // need an unsigned cast before the id is shifted back out.
            m_predefinedSeeds.add(static_cast<int32_t>((static_cast<uint32_t>(challengeId) << 24) |
                                                       static_cast<uint32_t>(seed)));
        }
    }
}

const LogicChallengeData* LogicChallengeTable::findChallenge(int32_t id) const
{
    // Linear scan in load order; if two challenges share an id, the first one is returned.
    for (const std::unique_ptr<LogicChallengeData>& challenge : m_challenges) {
        if (challenge->m_id == id) {
            return challenge.get();
        }
    }
    return nullptr;
}

const LogicChallengeDefData* LogicChallengeTable::findDefinition(int32_t id) const
{
    for (const LogicChallengeDefData& definition : m_definitions) {
        if (definition.m_id == id) {
            return &definition;
        }
    }
    return nullptr;
}

const LogicChallengeData* LogicChallengeTable::getChallenge(int32_t index) const
{
    return index >= 0 && index < getChallengeCount() ? m_challenges[static_cast<std::size_t>(index)].get() : nullptr;
}

const LogicChallengeDefData* LogicChallengeTable::getDefinition(int32_t index) const
{
    // The negative test must come before the cast, which would turn -1 into a huge index.
    return index >= 0 && index < getDefinitionCount() ? &m_definitions[static_cast<std::size_t>(index)] : nullptr;
}
