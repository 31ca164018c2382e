/*
 * Stores the first anchor of a joint; the default and the copy are both written through
 * setAnchorOffset.
 */
#include "battle/components/AnchoredJoint.h"

#include "battle/objects/GameObject.h"

namespace kv {

void AnchoredJoint::setAnchorOffset(float x, float y, float z)
{
    m_anchorPoint[0] = x;
    m_anchorPoint[1] = y;
    m_anchorPoint[2] = z;
}

void AnchoredJoint::setDefaultAnchor()
{
    // Without an owner the anchor stays as it was. A base at (3, 5, 0) gives (3, 4, 0).
    if (const GameObject* owner = getOwner()) {
        const float* base = owner->initialTransform.position;
        setAnchorOffset(base[0], base[1] - 1.0f, base[2]);
    }
}

void AnchoredJoint::copyAnchor(const AnchoredJoint& source)
{
    setAnchorOffset(source.m_anchorPoint[0], source.m_anchorPoint[1], source.m_anchorPoint[2]);
}

} // namespace kv
