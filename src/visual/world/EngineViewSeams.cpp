#include "visual/world/EngineViewSeams.h"

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/LineBatch.h"

namespace kv {

namespace {
EngineViewProjection g_battleViewProjection;
}

EngineViewProjection& battleViewProjection() { return g_battleViewProjection; }

ViewProjection::Perspective EngineViewProjection::display() const
{
    Perspective p;
    const f::ScreenMetrics& m = f::g_screenMetrics;
    // Before the screen is set up the seam's defaults stand.
    if (m.fovDegrees > 0.0f && m.aspect > 0.0f) {
        p.fieldOfView = m.fovDegrees;
        p.aspect = m.aspect;
        p.nearPlane = m.nearDistance;
        p.farPlane = m.farDistance;
    } else if (m.pixelWidth > 0 && m.pixelHeight > 0) {
        p.aspect = m.pixelWidthF / m.pixelHeightF;
    }
    return p;
}

void EngineViewProjection::setPerspectiveProjection(const Perspective& p)
{
    f::setPerspectiveProjection(p.fieldOfView, p.aspect, p.nearPlane, p.farPlane);
}

void EngineViewProjection::setViewLookAt(const float eye[3], const float target[3], const float up[3])
{
    f::setViewLookAt(f::Vector3{eye[0], eye[1], eye[2]}, f::Vector3{target[0], target[1], target[2]},
                     f::Vector3{up[0], up[1], up[2]});
}

void EngineViewProjection::updateFrustum(const Perspective& p, const float eye[3], const float target[3],
                                         const float up[3])
{
    m_frustum.setPerspective(p.fieldOfView, p.aspect, p.nearPlane, p.farPlane);
    m_frustum.update(f::Vector3{eye[0], eye[1], eye[2]}, f::Vector3{target[0], target[1], target[2]},
                     f::Vector3{up[0], up[1], up[2]});
}

bool EngineViewProjection::screenToWorldRay(float x, float y, float nearPoint[3], float farPoint[3]) const
{
    const f::ScreenMetrics& m = f::g_screenMetrics;
    f::Vector3 origin;
    f::Vector3 direction;
    if (!f::screenToWorldRay(f::g_camera.projection, f::g_camera.view, origin, direction, x, y, m.pixelWidthF,
                             m.pixelHeightF, m.nearDistance)) {
        return false;
    }
    const float length = m.farDistance > m.nearDistance ? m.farDistance - m.nearDistance : 50.0f;
    nearPoint[0] = origin.x;
    nearPoint[1] = origin.y;
    nearPoint[2] = origin.z;
    farPoint[0] = origin.x + direction.x * length;
    farPoint[1] = origin.y + direction.y * length;
    farPoint[2] = origin.z + direction.z * length;
    return true;
}

void EngineDebugLineBatch::begin(float width) { f::LineBatch::begin(width); }

void EngineDebugLineBatch::drawLine(const float from[3], const float to[3], const float colour[4])
{
    f::LineBatch::drawLine(f::Vector3{from[0], from[1], from[2]}, f::Vector3{to[0], to[1], to[2]},
                           f::Color{colour[0], colour[1], colour[2], colour[3]}, nullptr);
}

void EngineDebugLineBatch::end() { f::LineBatch::end(); }

}  // namespace kv
