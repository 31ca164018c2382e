#include "battle/components/types/CompSticky.h"

namespace kv {

CompSticky::CompSticky(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 10.0f, 120.0f, 0.0f, 0});
}

void CompSticky::resetData(GameWorld*)
{
    m_latches.clear();
    copySavedToLive();
}

} // namespace kv
