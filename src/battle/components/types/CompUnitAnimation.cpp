#include "battle/components/types/CompUnitAnimation.h"

#include "battle/objects/GameObject.h"

namespace kv {

CompUnitAnimation::CompUnitAnimation(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0, 0, -0.25f, 0.05f, 0.5f, 0.0f, -0.45f, 0.3f, 0.2f, 0, 0.46f, -0.04f,
                 0.18f, 0.0f, 0.0f, 0.0f});
    if (owner != nullptr && owner->side == 1) {
        m_runtime.facingAngle = 4.712389f;
    }
}

void CompUnitAnimation::resetData(GameWorld*)
{
    copySavedToLive();
    if ((m_live[0] & FLAG_BOUNCE_HIGH) != 0) {
        m_runtime.bounce[0] = 0.75f;
        m_runtime.bounce[1] = 0.2f;
    } else if ((m_live[0] & FLAG_BOUNCE_LOW) != 0) {
        m_runtime.bounce[0] = 0.5f;
        m_runtime.bounce[1] = 0.25f;
    }
}

} // namespace kv
