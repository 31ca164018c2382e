#pragma once

#include "battle/components/ComponentBlocks.h"
#include "physics/common/b2Math.h"
#include "physics/dynamics/b2WorldCallbacks.h"

#include <cstdint>

namespace kv {

// Hurts every enemy fixture touching an aura around its owner.
class CompPoisonous : public ComponentBlocks<Component, 21, 5, 3>, public b2QueryCallback {
public:
    enum Word {
        POISON_FLAGS = 0,
        POISON_DAMAGE = 1,
        POISON_REACH = 2,
    };

    CompPoisonous(GameObject* owner, bool withDefaults);
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    bool ReportFixture(b2Fixture* fixture) override;

    // The gap between a circle and the aura's centre: the distance through
    // float, less the radius, back to 16.16. The one float step of the aura.
    static int32_t circleGap(const b2Vec2& centre, const b2Vec2& aura, b2Fixed radius);

private:
    Match* m_match = nullptr;
    int32_t m_radius = 0;
    b2Vec2 m_centre;
    int32_t m_side = 0;
};

} // namespace kv
