#pragma once

#include <array>
#include <cstdint>

namespace kv {

// The story scroll's paper as the roll leaves it: 100 column frames
// (position, normal), the first ones flat on the table, the rest wound on a
// tightening spiral at the end of the flat part.
struct PaperStrip {
    static constexpr int32_t Points = 100;
    std::array<float, Points * 6> frames{};
    int32_t flatCount = 0;
    // How far the first curled point lies past the flat length (its tenths
    // shade the paper where the roll begins).
    float overshoot = 0.0f;
};

// unroll: 0 fully rolled .. 1 fully open (eased in quadratically).
PaperStrip buildPaperStrip(float unroll);

// The seal breaking open: its pieces turn by angle and move out, the
// emblem further; the pose holds after half a second.
struct SealPose {
    float angle = 0.0f;
    float sealOffset = 0.0f;
    float emblemOffset = 0.0f;
};
SealPose sealBreakPose(float seconds);

}  // namespace kv
