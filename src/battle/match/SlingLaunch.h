#pragma once

#include <cstdint>

namespace kv {

// What a sling drag launches. Every field is 0 when the drag is no launch.
struct SlingLaunch {
    uint8_t valid = 0;
    int32_t angle = 0; // 16.16 radians; negated for side 1
    int32_t power = 0; // 0 .. 1.0
    int32_t dirX = 0;  // negated for side 1
    int32_t dirY = 0;
    int32_t velX = 0;  // negated for side 1
    int32_t velY = 0;
};

// Anchor and drag point of a sling, 16.16 world coordinates.
struct AimWindow {
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    int32_t dragX = 0;
    int32_t dragY = 0;
};

// The match values a launch reads, gathered by the caller.
struct SlingContext {
    int32_t slingX = 0;          // the launching side's sling x
    int32_t bottomY = 0;         // floor line of aiming
    int32_t topMargin = 131072;  // 2.0 above the target tower
    int32_t targetY = 0;         // y of the side's rearmost standing tower
    int32_t speedScale = 65536;
    int32_t boundTowers = 3;     // the launching side's bound tower slots
    float prototypeScaleX = 1.0f;
};

// The angle and velocity limits of a unit's sling, 16.16. A unit without a
// configuration entry (or -1, no card) takes 0.9 / 0.7 / 2.0 / 0.
struct SlingLimits {
    int32_t minAngle;
    int32_t maxAngle;
    int32_t minVelocity;
    int32_t maxVelocity;
    static SlingLimits forUnit(int32_t unit);
};

// The launch's fixed-point arithmetic: every client, the server and the
// opponent must agree bit for bit, so there is no float anywhere.
namespace sling {

constexpr int32_t PI = 205887;
constexpr int32_t HALF_PI = 102944;
constexpr int32_t QUARTER_PI = 51471;
constexpr int32_t TWO_PI = 411774;

// Of a pull with x > 0: 0 points down, pi/2 along the pull, pi up.
int32_t pullAngle(int32_t x, int32_t y);
// Into (-pi, pi].
int32_t wrapAngle(int32_t t);
int32_t sine(int32_t wrapped);
int32_t cosine(int32_t t);
// The direction of a velocity as a spawned unit's angle; (0, 0) points up.
int32_t velocityAngle(int32_t vx, int32_t vy);

SlingLaunch computeLaunch(int side, const SlingLimits& limits, const SlingContext& context, int32_t anchorX,
                          int32_t anchorY, int32_t dragX, int32_t dragY);
// True when the window is usable; changes it in place and yields the
// vertical shift applied. Bit 0 of flags refuses an anchor above the top.
bool updateAimWindow(int side, int32_t unit, const SlingLimits& limits, const SlingContext& context, AimWindow& w,
                     int flags, int32_t* shift);

// A launch that splits into SPLIT_COUNT pieces fans out around the launch:
// piece v leaves from the same start with the velocity turned by
// (v - 7) / 32 rad (variants 0 and 14 are the fan's edges at -/+7/32, the
// last one a step beyond). A variant outside the range takes the nearest
// one. The start is returned unchanged; a pure query.
constexpr int SPLIT_COUNT = 16;
struct SplitLaunch {
    int32_t x = 0;
    int32_t y = 0;
    int32_t vx = 0;
    int32_t vy = 0;
};
SplitLaunch splitLaunch(int variant, int32_t startX, int32_t startY, int32_t velX, int32_t velY);

} // namespace sling

} // namespace kv
