#include "battle/components/types/CompJointPrismatic.h"

#include "battle/objects/GameObject.h"

#include <cstring>

namespace kv {

CompJointPrismatic::CompJointPrismatic(GameObject* owner, bool withDefaults) : ComponentBlocks<JointCommon, 6, 2, 5>(owner)
{
    setDefaults({0, -1.0f, 1.0f, 0.0f, 0.0f});
    if (withDefaults && owner != nullptr) {
        // One unit below the owner's base position until a file gives the anchor.
        const float* base = owner->initialTransform.position;
        setAnchorOffset(base[0], base[1] - 1.0f, base[2]);
        applyJointValues();
    }
}

void CompJointPrismatic::resetData(GameWorld*)
{
    copySavedToLive();
    applyJointValues();
}

void CompJointPrismatic::copySavedData(const Component& source)
{
    if (copySavedFrom(source)) {
        const float* anchor = static_cast<const CompJointPrismatic&>(source).m_anchorPoint;
        std::memcpy(m_anchorPoint, anchor, sizeof(m_anchorPoint));
    }
}

void CompJointPrismatic::setAnchorOffset(float x, float y, float z)
{
    m_anchorPoint[0] = x;
    m_anchorPoint[1] = y;
    m_anchorPoint[2] = z;
}

void CompJointPrismatic::applyJointValues()
{
    for (int i = 1; i <= 4; ++i) {
        applyValue(i, 0);
    }
}

} // namespace kv
