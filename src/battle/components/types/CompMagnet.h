#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>

namespace kv {

// Pulls or pushes units within a radius, optionally on an on/off cycle.
class CompMagnet : public ComponentBlocks<Component, 24, 3, 6> {
public:
    enum Word {
        FLAGS = 0,
        MAGNET_RADIUS = 1,
        MAGNET_STRENGTH = 2,
        ON_SECONDS = 3,
        OFF_SECONDS = 4,
        MAGNET_VALUE = 5,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_ATTRACT = 1u << 1;
    static constexpr uint32_t FLAG_IGNORE_OWN_SIDE = 1u << 2;

    CompMagnet(GameObject* owner, bool withDefaults);
    void copySavedData(const Component& source) override;
};

} // namespace kv
