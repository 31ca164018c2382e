/*
 * Keeps raw saved and live word blocks for a type number given at construction, with an outline as
 * well for type 1. Construction and copying touch only the saved block; the live words stay as
 * they were until resetData.
 */
#include "battle/components/types/CompPlaceholder.h"

#include "battle/components/ComponentFactory.h"

#include <cstring>

namespace kv {

CompPlaceholder::CompPlaceholder(GameObject* owner, int type, bool withDefaults) : Component(owner), m_type(type)
{
    if (withDefaults) {
        m_saved[0] = 1;
    }
    if (type == 1) {
        m_outline.init(0, 16, 0);
    }
}

int CompPlaceholder::getCategory() const
{
    return componentCategory(m_type);
}

void CompPlaceholder::resetData(GameWorld*)
{
    std::memcpy(m_live, m_saved, sizeof(m_live));
}

void CompPlaceholder::copySavedData(const Component& source)
{
    // The type must match because the words have no meaning across types, and the cast below
    // relies on it.
    if (source.getType() != m_type) {
        return;
    }
    std::memcpy(m_saved, source.getSavedData(), sizeof(m_saved));
    if (m_type == 1) {
        m_outline = static_cast<const CompPlaceholder&>(source).m_outline;
    }
}

CompJointPlaceholder::CompJointPlaceholder(GameObject* owner, int type, bool withDefaults)
    : JointCommon(owner), m_type(type)
{
    if (withDefaults) {
        // Only the saved block gets the default, so live word 0 stays 0 until a reset.
        m_saved[0] = 1;
    }
}

void CompJointPlaceholder::resetData(GameWorld*)
{
    std::memcpy(m_live, m_saved, sizeof(m_live));
}

void CompJointPlaceholder::copySavedData(const Component& source)
{
    if (source.getType() == m_type) {
        std::memcpy(m_saved, source.getSavedData(), sizeof(m_saved));
    }
}

} // namespace kv
