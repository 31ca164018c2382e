#include "battle/components/types/CompJointDistance.h"

#include "battle/objects/GameObject.h"

#include <cstring>

namespace kv {

CompJointDistance::CompJointDistance(GameObject* owner, bool withDefaults) : ComponentBlocks<JointCommon, 5, 2, 5>(owner)
{
    setDefaults({0, 0.0f, 0.0f, 0.0f, 0.0f});
    if (withDefaults && owner != nullptr) {
        // One unit below the owner's base position until a file gives the anchor.
        const float* base = owner->initialTransform.position;
        setAnchorOffset(base[0], base[1] - 1.0f, base[2]);
        applyJointValues();
    }
}

void CompJointDistance::resetData(GameWorld*)
{
    copySavedToLive();
    applyJointValues();
}

void CompJointDistance::copySavedData(const Component& source)
{
    if (copySavedFrom(source)) {
        const float* anchor = static_cast<const CompJointDistance&>(source).m_anchorPoint;
        std::memcpy(m_anchorPoint, anchor, sizeof(m_anchorPoint));
    }
}

void CompJointDistance::setAnchorOffset(float x, float y, float z)
{
    m_anchorPoint[0] = x;
    m_anchorPoint[1] = y;
    m_anchorPoint[2] = z;
}

void CompJointDistance::applyJointValues()
{
    for (int i = 1; i <= 2; ++i) {
        applyValue(i, 0);
    }
}

} // namespace kv
