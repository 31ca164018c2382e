#include "battle/components/types/CompScaler.h"

#include "battle/common/FixedConvert.h"
#include "battle/objects/GameObject.h"

namespace kv {

CompScaler::CompScaler(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 120.0f, 1.5f, 2.3f, 0.04f, 0.04f, 0.02f, 0});
}

void CompScaler::resetData(GameWorld*)
{
    copySavedToLive();
    m_state.speed = 0;
    m_state.progress = 0;
    m_state.growLevel = 0;
    m_state.state = 0;
    m_state.touchCountdown = 0;
    m_state.tickCount = 60;
    m_state.currentSize = fixed(getOwner()->initialTransform.scale[0]);
    m_state.startSize = m_state.currentSize;
    m_state.targetSize = 65536;
}

} // namespace kv
