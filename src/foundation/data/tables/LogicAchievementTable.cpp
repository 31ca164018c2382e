/*
 * Turns the achievements JSON into two groups of definitions and a flat list of entries, then
 * answers lookups on them. The load walks each array by index and opens nested reader scopes on
 * the way down, while the fields are fetched through the reader. Lookups are linear scans or
 * bounds-checked accesses that return pointers into the vectors, or null when nothing matches.
 * Loading again rebuilds those vectors, so pointers obtained earlier must not be kept across it.
 */
#include "foundation/data/tables/LogicAchievementTable.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

void LogicAchievementTable::load(const LogicJSONObject* achievements, LogicStaticDataReader& reader)
{
    // All three arrays are fetched at the level of the achievements object, before a scope for one
    // of them opens.
    const LogicJSONArray* unitDefinitions = reader.getArray(achievements, "DefsUnit");
    const LogicJSONArray* globalDefinitions = reader.getArray(achievements, "DefsGlobal");
    const LogicJSONArray* entries = reader.getArray(achievements, "Achs");

    // Emptied first so that a second load replaces the groups instead of appending to them; the
    // order of the two loadGroup calls makes group number and index agree.
    m_groups.clear();
    m_groups.reserve(GROUP_COUNT);
    {
        LogicStaticDataReader::Scope scope(reader, "DefsUnit");
        loadGroup(0, unitDefinitions, reader);
    }
    {
        LogicStaticDataReader::Scope scope(reader, "DefsGlobal");
        loadGroup(1, globalDefinitions, reader);
    }

    LogicStaticDataReader::Scope scope(reader, "Achs");
    const int32_t count = LogicStaticDataReader::sizeOf(entries);
    // Overwrites whatever an earlier load left, and the exact size makes the indexed writes below
    // valid.
    m_entries.assign(static_cast<std::size_t>(count), LogicAchievementEntryData());
    for (int32_t i = 0; i < count; ++i) {
        LogicStaticDataReader::Scope entryScope(reader, i);
        const LogicJSONObject* element = reader.getObjectAt(entries, i);
        LogicAchievementEntryData& entry = m_entries[static_cast<std::size_t>(i)];
        entry.m_achievementId = reader.getInt(element, "AchId");
        entry.m_id = reader.getInt(element, "Id");
        entry.m_referenceId = reader.getInt(element, "RefId");
    }
}

void LogicAchievementTable::loadGroup(int32_t number, const LogicJSONArray* definitions, LogicStaticDataReader& reader)
{
    m_groups.emplace_back();
    // The reference stays valid because nothing is added to m_groups until this call returns.
    LogicAchievementGroup& group = m_groups.back();
    group.m_number = number;
    const int32_t count = LogicStaticDataReader::sizeOf(definitions);
    group.m_definitions.resize(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        const LogicJSONObject* element = reader.getObjectAt(definitions, i);
        LogicAchievementData& definition = group.m_definitions[static_cast<std::size_t>(i)];
        definition.m_id = reader.getInt(element, "Id");
        definition.m_hidden = reader.getFlag(element, "Hidden");
        definition.m_name = reader.getString(element, "Name");
        definition.m_description = reader.getString(element, "Desc");
        const LogicJSONArray* levels = reader.getArray(element, "Levels");
        const int32_t tierCount = LogicStaticDataReader::sizeOf(levels);
        // Sized before the loop so that each tier is filled in place at its JSON position, which
        // getTier later uses as the tier index.
        definition.m_tiers.resize(static_cast<std::size_t>(tierCount));
        LogicStaticDataReader::Scope levelsScope(reader, "Levels");
        for (int32_t j = 0; j < tierCount; ++j) {
            LogicStaticDataReader::Scope levelScope(reader, j);
            const LogicJSONObject* level = reader.getObjectAt(levels, j);
            LogicAchievementTierData& tier = definition.m_tiers[static_cast<std::size_t>(j)];
            tier.m_value = reader.getInt(level, "Value");
            tier.m_rewardGold = reader.getInt(level, "RewardGold");
            tier.m_rewardGems = reader.getInt(level, "RewardGems");
            tier.m_rewardExp = reader.getInt(level, "RewardExp");
        }
    }
}

const LogicAchievementGroup* LogicAchievementTable::getGroup(int32_t index) const
{
    return index >= 0 && index < getGroupCount() ? &m_groups[static_cast<std::size_t>(index)] : nullptr;
}

const LogicAchievementData* LogicAchievementTable::findDefinition(int32_t id) const
{
    // Per-unit definitions come first, so an id present in both groups resolves to the per-unit
    // one.
    for (const LogicAchievementGroup& group : m_groups) {
        for (const LogicAchievementData& definition : group.m_definitions) {
            if (definition.m_id == id) {
                return &definition;
            }
        }
    }
    return nullptr;
}

const LogicAchievementEntryData* LogicAchievementTable::getEntry(int32_t index) const
{
    return index >= 0 && index < getEntryCount() ? &m_entries[static_cast<std::size_t>(index)] : nullptr;
}

const LogicAchievementEntryData* LogicAchievementTable::findEntryById(int32_t entryId) const
{
    for (const LogicAchievementEntryData& entry : m_entries) {
        if (entry.m_id == entryId) {
            return &entry;
        }
    }
    return nullptr;
}

const LogicAchievementEntryData* LogicAchievementTable::findAchievement(int32_t achievementId, int32_t referenceId) const
{
    // Both ids have to match, so one definition can be bound to several references; the first
    // match wins.
    for (const LogicAchievementEntryData& entry : m_entries) {
        if (entry.m_achievementId == achievementId && entry.m_referenceId == referenceId) {
            return &entry;
        }
    }
    return nullptr;
}
