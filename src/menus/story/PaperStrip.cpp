/*
 * Computes the scroll paper's column frames and the breaking seal's pose from progress and time
 * alone, keeping no state between calls.
 */
#include "menus/story/PaperStrip.h"

#include <algorithm>
#include <cmath>

namespace kv {

PaperStrip buildPaperStrip(float unroll)
{
    PaperStrip strip;
    const float eased = std::clamp(unroll, 0.0f, 1.0f) * std::clamp(unroll, 0.0f, 1.0f);
    const float f = std::min(eased, 1.0f);
    const float r = 1.0f - f;
    const float length = 10.0f * f;
    int32_t i = 0;
    float x = 0.0f;
    // Fully rolled nothing lies flat: the flat part ends before its length.
    for (; i < PaperStrip::Points; ++i) {
        x = 0.1f * static_cast<float>(i);
        if (!(x < length || (length > 0.0f && x <= length))) {
            break;
        }
        float* p = &strip.frames[static_cast<size_t>(i) * 6];
        p[0] = x;
        p[1] = 0.0f;
        p[2] = -0.8f;
        p[3] = 0.0f;
        p[4] = 0.0f;
        p[5] = 1.0f;
    }
    strip.flatCount = i;
    // For unroll 0.55 the flat length is 3.025, so 31 points lie flat, the first curled one is at
    // 3.1 and the overshoot is 0.075.
    strip.overshoot = i < PaperStrip::Points ? x - length : 0.0f;
    constexpr float kTwoPi = 6.2831853f;
    float radius = 0.55f * r + 0.25f;
    const float centre = 0.55f * r - 0.55f;
    // The divisor is the starting radius's circumference. The circle's lowest point is at z -0.8,
    // so the curl leaves the flat part without a step.
    float angle = kTwoPi * strip.overshoot / (3.4557521f * r + 1.5707964f);
    for (; i < PaperStrip::Points; ++i) {
        float* p = &strip.frames[static_cast<size_t>(i) * 6];
        const float s = std::sin(angle);
        const float c = std::cos(angle);
        p[0] = length + radius * s;
        p[1] = 0.0f;
        p[2] = centre - radius * c;
        p[3] = -s;
        p[4] = 0.0f;
        p[5] = c;
        // Turns by an arc of about 0.1 at the next, smaller radius, which keeps the points'
        // spacing.
        angle += kTwoPi / (63.33451f * radius - 0.6660176f);
        radius = 1.008f * radius - 0.0106f;
    }
    return strip;
}

SealPose sealBreakPose(float seconds)
{
    const float t = std::clamp(seconds, 0.0f, 0.5f);
    SealPose pose;
    pose.angle = 8.0f * t;
    pose.sealOffset = pose.angle;
    pose.emblemOffset = 12.0f * t;
    return pose;
}

}  // namespace kv
