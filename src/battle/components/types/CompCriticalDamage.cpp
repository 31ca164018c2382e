#include "battle/components/types/CompCriticalDamage.h"

#include "battle/common/FixedConvert.h"

namespace kv {

CompCriticalDamage::CompCriticalDamage(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0.0f});
}

void CompCriticalDamage::resetData(GameWorld*)
{
    copySavedToLive();
    m_live[COUNTER] = static_cast<uint32_t>(tickCount(liveValue(THRESHOLD)) + 60);
    m_live[HIT] = 0;
}

} // namespace kv
