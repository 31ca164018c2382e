#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Grows its owner on touch or in steps and shoves what is near.
class CompScaler : public ComponentBlocks<Component, 19, 5, 8> {
public:
    enum Word {
        FLAGS = 0,
        SCALE_VALUE = 1,
        PUSH_STRENGTH = 2,
        GROW_SIZE = 3,
        GROW_RATE = 4,
        SHRINK_RATE = 5,
        HOLD_RATE = 6,
        SCALE_MODE = 7,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_ANY_TOUCH = 1u << 1;

    CompScaler(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    struct State {
        int32_t speed = 0;
        int32_t progress = 0;
        int32_t currentSize = 0;
        int32_t startSize = 0;
        int32_t targetSize = 0;
        int32_t growLevel = 0;
        int32_t state = 0; // 0 idle, 1 growing, 2 shrinking, 3 holding
        int32_t touchCountdown = 0;
        int32_t tickCount = 0;
        int32_t shoveRadius = 0;
        int32_t shoveCentre[2] = {0, 0};
    };
    const State& state() const { return m_state; }

private:
    State m_state;
};

} // namespace kv
