#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Walks a small unit forward and keeps it at the height of the nearest enemy.
class CompMinion : public ComponentBlocks<Component, 34, 5, 10> {
public:
    enum Word {
        FLAGS = 0,
        MINION_MODE = 1,
        STEER_FORCE = 2,
        STEER_DAMPING = 3,
        MINION_VALUE_A = 4,
        MINION_VALUE_B = 5,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr int32_t WALK_SPEED = 0x40000;  // 4.0
    static constexpr int32_t WALK_FORCE = 0x20000;  // 2.0

    CompMinion(GameObject* owner, bool withDefaults);
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
};

} // namespace kv
