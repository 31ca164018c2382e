#pragma once

#include "battle/world/WorldCamera.h"

namespace kv {

class GameWorld;

// The world's camera: eases eye and look point toward their targets every
// frame, or runs a scripted transition (progress 0..1) on a quadratic curve.
// The battle world reads it through the WorldCamera seam.
class CameraController : public WorldCamera {
public:
    float eye[3] = {0.0f, 0.0f, 22.0f};
    float look[3] = {0.0f, 0.0f, 0.0f};
    float up[3] = {0.0f, 1.0f, 0.0f};
    float targetEye[3] = {0.0f, 0.0f, 22.0f};
    float targetLook[3] = {0.0f, 0.0f, 0.0f};
    float targetUp[3] = {0.0f, 1.0f, 0.0f};
    float distance = 22.0f;
    float progress = 0.0f;  // above 1: no transition
    float speed = 0.1f;     // progress per second
    float previousEye[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};

    Pose pose() const override;
    // The shake spring first (it nudges this camera), then the easing.
    void update(float dt, float base) override;
    // One frame of easing only, covering 1 - base^dt of the remaining way.
    void ease(float dt, float base);
    // Jumps to the targets (eye, look and previous eye).
    void snapToTargets();
};

// The battle camera's look point (x, y; the camera stands in front of it)
// and distance.
struct BattleFraming {
    float x = 0.0f;
    float y = 0.0f;
    float distance = 0.0f;
    float fieldOfView = 0.0f;  // degrees, vertical: wider than asked only where the distance ran out
};
// The battle camera's framing of a view of width x height pixels (the part
// of the display the HUD leaves free): the level framing of that aspect,
// pulled back until the field from -halfWidth to halfWidth at groundY fits
// across it, and lowered until the ground (with room for the bars under it)
// is in view. fovDegrees is the view's vertical field; the own side (0 or 1)
// gets the framing's extra room.
BattleFraming frameBattleField(float width, float height, float fovDegrees, float halfWidth, float groundY,
                               int localSide);

// The one shake spring (moves the camera along y) and screen flash; both
// live for the process.
struct CameraShakeState {
    float kick = 0.0f;
    float velocity = 0.0f;
    float displacement = 0.0f;
};
CameraShakeState& cameraShakeState();
void addCameraShake(float strength);
// Integrates the spring over dt, adds its displacement to the camera's eye
// and look point (x, y), and counts the flash down.
void stepCameraShake(CameraController& camera, float dt);

struct ScreenFlashState {
    float alpha = 0.0f;
    bool active = true;  // a zero-alpha flash until the first step ends it
};
ScreenFlashState& screenFlashState();
void startScreenFlash(float alpha);
// A full-screen white rectangle at the flash's alpha, while active.
void drawScreenFlash();

// Where the ray o + t d meets the plane through p with normal n: false (t 0)
// when parallel or behind the origin.
bool intersectRayPlane(const float origin[3], const float direction[3], const float point[3], const float normal[3],
                       float& t);
// Quaternion rotation of a vector: the battle's own (CompParticle.h).
void rotate2D(float x, float y, float angle, float& outX, float& outY);

}  // namespace kv
