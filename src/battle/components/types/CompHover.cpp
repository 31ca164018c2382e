#include "battle/components/types/CompHover.h"

namespace kv {

CompHover::CompHover(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 2.0f, 50.0f, 0.15f, 100.0f});
}

void CompHover::resetData(GameWorld*)
{
    copySavedToLive();
    m_live[RAMP] = 0;
}

} // namespace kv
