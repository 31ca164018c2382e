#include "battle/components/types/CompUnitEmitter.h"

namespace kv {

CompUnitEmitter::CompUnitEmitter(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0, 0.0f, 1.0f, 0.0f, 3.14159265f, 0.5f, 1.57079633f, 1.0f, 10.0f, 0.0f,
                 0.0f, 0.0f, 20.0f, -1.0f});
}

void CompUnitEmitter::resetData(GameWorld*)
{
    copySavedToLive();
    m_target = nullptr;
    m_emitCounter = 0;
    m_targetSpeedX = 0;
    m_emitted = 0.0f;
    m_aimAngle = 3.14159265f;
}

void CompUnitEmitter::onUnitRemoved(GameObject* unit)
{
    if (unit == m_target) {
        m_target = nullptr;
        m_targetSpeedX = 0;
    }
}

} // namespace kv
