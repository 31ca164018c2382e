#include "battle/components/types/CompBalancer.h"

#include "battle/common/FixedConvert.h"

namespace kv {

CompBalancer::CompBalancer(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 10.0f, 40.0f, 60.0f, 0.0f});
}

void CompBalancer::resetData(GameWorld*)
{
    copySavedToLive();
    m_targetAngle = fixed(savedValue(TARGET_ANGLE));
}

} // namespace kv
