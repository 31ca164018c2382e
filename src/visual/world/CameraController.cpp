#include "visual/world/CameraController.h"

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "foundation/util/VisualRandom.h"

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

}  // namespace kv
