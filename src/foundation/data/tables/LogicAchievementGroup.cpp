/*
 * Gives bounds-checked access to a group's definitions, with null for a bad index.
 */
#include "foundation/data/tables/LogicAchievementGroup.h"

const LogicAchievementData* LogicAchievementGroup::getDefinition(int32_t index) const
{
    return index >= 0 && index < getDefinitionCount() ? &m_definitions[static_cast<std::size_t>(index)] : nullptr;
}
