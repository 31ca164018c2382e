#pragma once

#include "battle/components/ComponentBlocks.h"
#include "battle/components/SignalSender.h"

#include <cstdint>

namespace kv {

// Deploys an area (suspend, damage, heal or beam) on contact.
class CompAreaSensor : public ComponentBlocks<Component, 22, 3, 3>, public SignalSender {
public:
    enum Word {
        FLAGS = 0,
        KIND = 1,
        RADIUS = 2,
    };
    static constexpr uint32_t FLAG_DEPLOYED = 1u << 0;
    static constexpr uint32_t FLAG_TERRAIN_ONLY = 1u << 1;

    CompAreaSensor(GameObject* owner, bool withDefaults);
    void copySavedData(const Component& source) override;
};

} // namespace kv
