#pragma once

#include <cstdint>

#include "engine/gfx/Camera.h"

namespace f {
class Texture;
}

namespace kv {

struct BodyUnit;

// The moving parts of a unit body. Flags: 2 overlay (queue 5), else 1 a
// queue-2 item in world-material colours, else 4 (quaternion pair only) an
// emissive queue-4 item, else drawn now with the pass's shader. A part past
// the slot's bodies draws nothing.
enum BodyFlags : uint32_t { kBodyQueued = 1, kBodyOverlay = 2, kBodyEmissive = 4 };

// The heading follows the target within a dead zone at a rate that grows
// with the body's spin; returns the new heading (also stored drawn-only).
float updateBodyHeading(const BodyUnit& unit, int32_t facing);
// One step of the heading rule, for callers and tests: target e, current h,
// dead zone z, rate d.
float stepBodyHeading(float target, float& heading, float deadZone, float rate);
int32_t bodyFacing(const BodyUnit& unit);

void drawLimbPair(const BodyUnit& u, int32_t i, f::Texture* texture, uint32_t flags, const float colour[4]);
void drawTurnedPart(const BodyUnit& u, int32_t i, const float colour[4], uint32_t flags);
void drawRotorPair(const BodyUnit& u, int32_t i, const float colour[4], uint32_t flags);
void drawSmallBody(const BodyUnit& u, int32_t i, const float colour[4]);
void drawSnatcherClaws(const BodyUnit& u, f::Texture* texture, uint32_t flags);
void drawTiltedPart(const BodyUnit& u, int32_t i, f::Texture* texture, const float a[4], const float b[4],
                    uint32_t flags);
void drawWobblePart(const BodyUnit& u, int32_t i, f::Texture* texture, uint32_t flags);
void drawSwingPart(const BodyUnit& u, int32_t i, f::Texture* texture, uint32_t flags);
void drawTripleLimb(const BodyUnit& u, int32_t i, f::Texture* texture);
void drawArmChain(const BodyUnit& u, int32_t i, f::Texture* texture, const float colour[4], uint32_t flags);
void drawQuatPair(const BodyUnit& u, int32_t i, f::Texture* texture, uint32_t flags, const float a[4],
                  const float b[4]);
void drawQuatPairTilted(const BodyUnit& u, int32_t i, f::Texture* texture, uint32_t flags, const float colour[4]);
void drawQuadLimbs(const BodyUnit& u, int32_t i, f::Texture* texture, uint32_t flags);
void drawScaledPart(const BodyUnit& u, int32_t i, f::Texture* texture, float angle, float scale);
void drawReachPart(const BodyUnit& u, int32_t i, f::Texture* texture, const float vector[3], float angle,
                   float scale);
void drawScaledPart2(const BodyUnit& u, int32_t i, f::Texture* texture, int32_t step, float angle);
void drawScaledPartPair(const BodyUnit& u, int32_t i, f::Texture* texture, int32_t step, const float offset[3],
                        float angle);

// The first limb's swing: b^3 (shape switch on) or b^3 / b^31 by sign.
float limbSwing(float b, bool shape);

}  // namespace kv
