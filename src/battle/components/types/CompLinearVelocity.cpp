#include "battle/components/types/CompLinearVelocity.h"

#include "battle/objects/GameObject.h"

namespace kv {

CompLinearVelocity::CompLinearVelocity(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0.0f, 0.0f, withDefaults ? BlockWord(1.0f) : BlockWord(0.0f), 0.0f, 1.0f,
                 -0.5f});
}

void CompLinearVelocity::resetData(GameWorld*)
{
    // The interval word now counts as the age of the next hop.
    copySavedToLive();
    m_live[GROUND_STATE] = 1;
    m_live[HEALTH_AT_RESET] = static_cast<uint32_t>(getOwner()->health);
}

} // namespace kv
