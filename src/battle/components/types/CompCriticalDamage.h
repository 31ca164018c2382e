#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Wears its owner down by impacts over a threshold of ticks.
class CompCriticalDamage : public ComponentBlocks<Component, 18, 5, 2, 5> {
public:
    enum Word {
        FLAGS = 0,
        THRESHOLD = 1,
        COUNTER = 2,
        LATCHED = 3,
        HIT = 4,
    };

    CompCriticalDamage(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;

    // 0 below the threshold, then rising by 0.06 a tick up to 1.0.
    float getEffectStrength() const;
};

} // namespace kv
