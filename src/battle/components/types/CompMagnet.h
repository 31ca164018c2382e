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
    // The drawing modes of the owner's visual while off and on.
    static constexpr uint32_t VISUAL_OFF = 6;
    static constexpr uint32_t VISUAL_ON = 8;

    CompMagnet(GameObject* owner, bool withDefaults);
    void createPhysics(GameWorld* world) override;
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    void copySavedData(const Component& source) override;

    int32_t cycleCount() const { return m_count; }

private:
    int32_t m_count = 0;
    int32_t m_cycleLength = 0;
    int32_t m_offLength = 0;
};

} // namespace kv
