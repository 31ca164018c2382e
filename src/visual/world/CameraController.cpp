#include "visual/world/CameraController.h"

#include "battle/world/GameWorld.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "foundation/util/VisualRandom.h"
#include "visual/render/RenderHooks.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

CameraShakeState g_cameraShake;
ScreenFlashState g_screenFlash;

float cameraEaseIn(float t, float from, float to) { return from + (to - from) * t * t; }

}  // namespace

WorldCamera::Pose CameraController::pose() const
{
    Pose p;
    for (int i = 0; i < 3; ++i) {
        p.previous[i] = previousEye[i];
        p.position[i] = eye[i];
        p.up[i] = up[i];
    }
    for (int i = 0; i < 4; ++i) {
        p.orientation[i] = rotation[i];
    }
    return p;
}

void CameraController::update(float dt, float base)
{
    stepCameraShake(*this, dt);
    ease(dt, base);
}

void CameraController::ease(float dt, float base)
{
    const float f = 1.0f - std::pow(base, dt);
    for (int i = 0; i < 3; ++i) {
        previousEye[i] = eye[i];
    }
    progress += speed * dt;
    for (int i = 0; i < 3; ++i) {
        if (progress > 1.0f) {
            eye[i] += (targetEye[i] - eye[i]) * f;
        } else {
            // Re-applied from wherever the eye is: the curve tightens as it goes.
            eye[i] = cameraEaseIn(progress, eye[i], targetEye[i]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        look[i] += (targetLook[i] - look[i]) * f;
    }
}

void CameraController::snapToTargets()
{
    for (int i = 0; i < 3; ++i) {
        eye[i] = targetEye[i];
        look[i] = targetLook[i];
        previousEye[i] = targetEye[i];
    }
}

CameraShakeState& cameraShakeState() { return g_cameraShake; }
ScreenFlashState& screenFlashState() { return g_screenFlash; }

void addCameraShake(float strength)
{
    float& a = g_cameraShake.kick;
    if (a != 0.0f) {
        // Kicks of one frame add up, away from rest, in the first one's direction.
        a += a >= 0.0f ? strength : -strength;
        return;
    }
    a = VisualRandom::next() < 0.5f ? strength : -strength;
}

void stepCameraShake(CameraController& camera, float dt)
{
    CameraShakeState& s = g_cameraShake;
    const float a = s.kick;
    const float x = s.displacement;
    const float v = s.velocity;
    // x'' = a - 1000 x - 10 x', one fourth-order Runge-Kutta step.
    const float k1 = (a - 1000.0f * x - 10.0f * v) * dt;
    const float vel2 = v + k1 / 2.0f;
    const float k2 = (a - 1000.0f * (x + v * dt / 2.0f) - 10.0f * vel2) * dt;
    const float vel3 = v + k2 / 2.0f;
    const float k3 = (a - 1000.0f * (x + vel2 * dt / 2.0f) - 10.0f * vel3) * dt;
    const float vel4 = v + k3;
    const float k4 = (a - 1000.0f * (x + vel3 * dt) - 10.0f * vel4) * dt;
    s.velocity = v + (k1 + 2.0f * k2 + 2.0f * k3 + k4) * 0.16666667f;
    s.displacement = x + (v * dt + 2.0f * vel2 * dt + 2.0f * vel3 * dt + vel4 * dt) * 0.16666667f;
    s.kick = 0.0f;
    camera.eye[1] += s.displacement;
    camera.look[1] += s.displacement;
    if (g_screenFlash.active) {
        g_screenFlash.alpha -= dt;
        if (g_screenFlash.alpha < 0.0f) {
            g_screenFlash.alpha = 0.0f;
            g_screenFlash.active = false;
        }
    }
}

void startScreenFlash(float alpha)
{
    g_screenFlash.alpha = alpha;
    g_screenFlash.active = true;
}

void drawScreenFlash()
{
    if (!g_screenFlash.active) {
        return;
    }
    const float w = f::g_screenMetrics.uiWidth;
    const float h = f::g_screenMetrics.uiHeight;
    f::Draw2D::drawRect(f::Vector3{w * 0.5f, h * 0.5f, 0.0f}, f::Size2{w, h},
                        f::Color{1.0f, 1.0f, 1.0f, g_screenFlash.alpha});
    if (g_screenFlash.alpha > 0.0f) {
        noteDrawEntry(DRAW_SCREEN_FLASH);
    }
}

bool intersectRayPlane(const float o[3], const float d[3], const float p[3], const float n[3], float& t)
{
    const float denominator = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
    t = 0.0f;
    if (std::fabs(denominator) <= 1e-4f) {
        return false;
    }
    const float hit = (n[0] * (p[0] - o[0]) + n[1] * (p[1] - o[1]) + n[2] * (p[2] - o[2])) / denominator;
    if (hit < 0.0f) {
        return false;
    }
    t = hit;
    return true;
}

void rotate2D(float x, float y, float angle, float& outX, float& outY)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    outX = x * c - y * s;
    outY = x * s + y * c;
}

BattleFraming frameBattleField(float width, float height, float fovDegrees, float halfWidth, float groundY,
                               int localSide)
{
    // The field's ends stay this far inside the view's edges (clip units).
    constexpr float kEdge = 0.96f;
    // The world camera's far plane is 60 away. The level's scenery stands
    // behind the field and reaches below the ground; the camera looks down,
    // so from farther back the far plane cut off the scenery's foot and the
    // clear colour showed as a band behind the field (4:3 windows).
    constexpr float kFarthest = 48.0f;
    // Room under the ground line for the towers' health bars.
    constexpr float kBelowGround = 3.0f;
    BattleFraming f;
    f.fieldOfView = fovDegrees;
    if (!(width > 0.0f) || !(height > 0.0f)) {
        return f;
    }
    // The level framing for the aspect (0.5633803 is 320 / 568).
    const float r = height / width;
    const float dev = std::fabs(r - 0.5633803f);
    f.y = 8.0f * dev + 2.3f;
    f.x = std::clamp(1.1f - 6.1021614f * std::max(1.0f - 1.775f * r, 0.0f), 0.0f, 1.1f);
    if (localSide == 0) {
        f.x = -f.x;
    }
    f.distance = (dev + 0.5633803f) * 55.5f;
    if (!(fovDegrees > 0.0f) || fovDegrees >= 170.0f || !(halfWidth > 0.0f)) {
        return f;
    }
    // Where the field's ends and the ground below the look point show: the
    // camera looks slightly down, so through the world camera's own view.
    const float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (f.distance > kFarthest) {
        // Tall views: what the distance cannot give, a wider view does.
        const float t = std::tan(f.fieldOfView * 0.008726646f) * f.distance / kFarthest;
        f.fieldOfView = std::min(2.0f * std::atan(t) * 57.29578f, 120.0f);
        f.distance = kFarthest;
    }
    auto clipOf = [&](float x, float y) {
        const float position[3] = {f.x, f.y, f.distance};
        float eye[3];
        float target[3];
        float nearPlane = 0.0f;
        GameWorld::cameraLookAt(0, position, orientation, eye, target, nearPlane);
        const f::Matrix4 viewProjection =
            f::perspectiveMatrix(f.fieldOfView, width / height, 1.0f, 100.0f) *
            f::lookAtMatrix({eye[0], eye[1], eye[2]}, {target[0], target[1], target[2]}, {0.0f, 1.0f, 0.0f});
        const f::Vector4 clip = f::transformPoint(viewProjection, {x, y, 0.0f, 1.0f});
        return clip.w > 0.0f ? f::Vector3{clip.x / clip.w, clip.y / clip.w, 0.0f} : f::Vector3{2.0f, -2.0f, 0.0f};
    };
    for (int pass = 0; pass < 8; ++pass) {
        const float worst = std::max(std::fabs(clipOf(-halfWidth, groundY).x), std::fabs(clipOf(halfWidth, groundY).x));
        if (worst <= kEdge) {
            break;
        }
        if (f.distance < kFarthest) {
            f.distance = std::min(f.distance * worst / kEdge, kFarthest);
        } else {
            // No farther back: a wider view instead.
            const float t = std::tan(f.fieldOfView * 0.008726646f) * worst / kEdge;
            f.fieldOfView = std::min(2.0f * std::atan(t) * 57.29578f, 120.0f);
        }
    }
    for (int pass = 0; pass < 8; ++pass) {
        const float bottom = clipOf(f.x, groundY - kBelowGround).y;
        if (bottom >= -kEdge) {
            break;
        }
        // Half the view's height at the field, in world units, per clip unit.
        const float perClip = f.distance * std::tan(f.fieldOfView * 0.008726646f);
        f.y -= (-kEdge - bottom) * perClip;
    }
    return f;
}

}  // namespace kv
