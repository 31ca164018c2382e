#pragma once

#include "battle/components/JointCommon.h"

namespace kv {

// A joint whose first anchor is a stored world point (distance, prismatic):
// files set it, prototypes carry it to their units.
class AnchoredJoint : public JointCommon {
public:
    explicit AnchoredJoint(GameObject* owner) : JointCommon(owner) {}

    int hasAnchorOffset() const override { return 1; }
    const float* getAnchorOffset() const override { return m_anchorPoint; }
    void setAnchorOffset(float x, float y, float z) override;

protected:
    // One unit below the owner's base position, until a file gives the anchor.
    void setDefaultAnchor();
    void copyAnchor(const AnchoredJoint& source);

private:
    float m_anchorPoint[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace kv
