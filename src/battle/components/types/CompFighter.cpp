#include "battle/components/types/CompFighter.h"

namespace kv {

CompFighter::CompFighter(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0.0f, 0.0f, 2.5f, 4.0f, 10.0f});
}

void CompFighter::resetData(GameWorld*)
{
    copySavedToLive();
    m_swinging = 0;
}

} // namespace kv
