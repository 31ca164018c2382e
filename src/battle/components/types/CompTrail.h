#pragma once

#include "battle/components/ComponentBlocks.h"

#include <cstdint>
#include <vector>

namespace kv {

// A fading ribbon behind its owner, or its weapon swing. Drawing only:
// nothing it computes reaches the simulation.
class CompTrail : public ComponentBlocks<Component, 37, 5, 5> {
public:
    enum Word {
        FLAGS = 0,
        TRAIL_VALUE = 1,
        TRAIL_WIDTH = 2,
        FADE_RATE = 3,
        TRAIL_PARAM = 4,
    };
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_SWING = 1u << 1;
    static constexpr size_t MAX_POINTS = 16;

    struct Point {
        float position[3];
        float direction[3];
        float length;  // segment length × 0.15
        float alpha;
    };

    CompTrail(GameObject* owner, bool withDefaults);
    void tick(Match* match) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;

    // Newest first.
    const std::vector<Point>& points() const { return m_points; }
    float textureOffset() const { return m_textureOffset; }
    float textureMode() const { return m_textureMode; }
    float width() const { return liveValue(TRAIL_WIDTH); }

private:
    void fade();

    float m_textureOffset = 0.0f;
    float m_textureMode = 0.0f;
    std::vector<Point> m_points;
};

} // namespace kv
