#include "battle/components/types/CompHover.h"

namespace kv {

CompHover::CompHover(GameObject* owner, bool withDefaults) : ComponentBlocks<Component, 17, 5, 5, 6>(owner)
{
    setDefaults({fileFlag(withDefaults), 2.0f, 50.0f, 0.15f, 100.0f});
}

void CompHover::resetData(GameWorld*)
{
    copySavedToLive();
    m_live[RAMP] = 0;
}

} // namespace kv
