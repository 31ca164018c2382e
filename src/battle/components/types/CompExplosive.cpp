#include "battle/components/types/CompExplosive.h"

#include "battle/objects/GameObject.h"

namespace kv {

CompExplosive::CompExplosive(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 10.0f, 6.0f, 12.0f, 0.0f, 0.0f, 0, 0});
}

void CompExplosive::resetData(GameWorld*)
{
    copySavedToLive();
    m_live[HEALTH_AT_RESET] = static_cast<uint32_t>(getOwner()->health);
}

} // namespace kv
