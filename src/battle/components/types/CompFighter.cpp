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

void CompFighter::startSwing()
{
    m_swinging = 1;
    m_swingPhase = -98304;  // -1.5: the wind-up before the sweep
    m_hitIds.clear();
}

void CompFighter::stopSwing()
{
    m_swinging = 0;
    m_swingPhase = 0;
    if ((m_live[FIGHT_FLAGS] & FLAG_SWING) != 0) {
        m_hitIds.clear();
    }
}

} // namespace kv
