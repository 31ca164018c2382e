#include "battle/components/types/CompHomingLinear.h"

namespace kv {

CompHomingLinear::CompHomingLinear(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 10.0f, 0.5f});
}

void CompHomingLinear::resetData(GameWorld*)
{
    m_target = nullptr;
    copySavedToLive();
    m_reserved = 0;
}

void CompHomingLinear::onUnitRemoved(GameObject* unit)
{
    if (unit == m_target) {
        m_target = nullptr;
    }
}

} // namespace kv
