/*
 * Feeds the battle's view and projection into the engine's shared camera and keeps a separate
 * frustum for culling. A perspective from display() already reflects the free area and any field
 * of view override; passed on, it becomes the camera's projection and the base of the frustum.
 * Picking rays read the shared camera back, so view and projection must be set before a ray is
 * asked for. Debug lines go straight to the engine's line batch.
 */
#include "visual/world/EngineViewSeams.h"

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/LineBatch.h"

#include <algorithm>
#include <cmath>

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
        // With the pixel size alone known, just the aspect is replaced and the default field of
        // view and planes remain.
        p.aspect = m.pixelWidthF / m.pixelHeightF;
    }
    // Applied after the screen's values so that it wins: a free area of 1440 x 1080 on a 1920 x
    // 1080 display gives 1.333 instead of 1.778.
    if (hasFreeArea()) {
        p.aspect = m_freeArea[2] / m_freeArea[3];
    }
    if (m_fieldOfView > 0.0f) {
        p.fieldOfView = m_fieldOfView;
    }
    return p;
}

// Stored unchecked; hasFreeArea() judges the values at each use, so an area set before the screen
// size is known takes effect later.
void EngineViewProjection::setFreeArea(float left, float top, float width, float height)
{
    m_freeArea[0] = left;
    m_freeArea[1] = top;
    m_freeArea[2] = width;
    m_freeArea[3] = height;
}

bool EngineViewProjection::hasFreeArea() const
{
    const f::ScreenMetrics& m = f::g_screenMetrics;
    // The pixel sizes are tested too because projectionFor() divides by them.
    return m_freeArea[2] > 0.0f && m_freeArea[3] > 0.0f && m.pixelWidth > 0 && m.pixelHeight > 0;
}

f::Matrix4 EngineViewProjection::projectionFor(const Perspective& p) const
{
    f::Matrix4 projection = f::perspectiveMatrix(p.fieldOfView, p.aspect, p.nearPlane, p.farPlane);
    if (!hasFreeArea()) {
        return projection;
    }
    // The free part's clip square scaled and moved to where that part
    // lies on the display.
    const f::ScreenMetrics& m = f::g_screenMetrics;
    // On a 1000 x 800 display, a free area at left 200, top 0, sized 800 x 800, scales x by 0.8
    // and shifts it by 0.2. Clip x from -1 to 1 then lands on -0.6 to 1, which is pixels 200 to
    // 1000. The y shift has the opposite sign because pixels count downward and clip y upward.
    f::Matrix4 place = f::Matrix4::identity();
    place.m[0] = m_freeArea[2] / m.pixelWidthF;
    place.m[5] = m_freeArea[3] / m.pixelHeightF;
    place.m[12] = 2.0f * (m_freeArea[0] + 0.5f * m_freeArea[2]) / m.pixelWidthF - 1.0f;
    place.m[13] = 1.0f - 2.0f * (m_freeArea[1] + 0.5f * m_freeArea[3]) / m.pixelHeightF;
    // Placed on the left so it acts on clip coordinates; its shift is multiplied by w and so stays
    // constant across the screen after the perspective divide.
    return place * projection;
}

void EngineViewProjection::setPerspectiveProjection(const Perspective& p)
{
    f::g_camera.projection = projectionFor(p);
}

void EngineViewProjection::setViewLookAt(const float eye[3], const float target[3], const float up[3])
{
    f::setViewLookAt(f::Vector3{eye[0], eye[1], eye[2]}, f::Vector3{target[0], target[1], target[2]},
                     f::Vector3{up[0], up[1], up[2]});
}

void EngineViewProjection::updateFrustum(const Perspective& p, const float eye[3], const float target[3],
                                         const float up[3])
{
    float fieldOfView = p.fieldOfView;
    float aspect = p.aspect;
    if (hasFreeArea()) {
        // Culling keeps a centred frustum wide enough for the whole display
        // around the free part.
        const f::ScreenMetrics& m = f::g_screenMetrics;
        const float tanHalf = std::tan(p.fieldOfView * 0.008726646f);
        const float centreX = m_freeArea[0] + 0.5f * m_freeArea[2];
        const float centreY = m_freeArea[1] + 0.5f * m_freeArea[3];
        // Takes the farther display edge from the free area's centre, in units of half the free
        // area. In the 1000 x 800 case above the centre is at x 600, so the half width grows by
        // 600 / 400 = 1.5 while the height keeps its factor of 1. The nearer side gets more room
        // than it needs, which only means less is culled.
        const float halfHeight = std::max(centreY, m.pixelHeightF - centreY) / (0.5f * m_freeArea[3]) * tanHalf;
        const float halfWidth =
            std::max(centreX, m.pixelWidthF - centreX) / (0.5f * m_freeArea[2]) * tanHalf * p.aspect;
        fieldOfView = 2.0f * std::atan(halfHeight) * 57.29578f;
        aspect = halfWidth / halfHeight;
    }
    m_frustum.setPerspective(fieldOfView, aspect, p.nearPlane, p.farPlane);
    m_frustum.update(f::Vector3{eye[0], eye[1], eye[2]}, f::Vector3{target[0], target[1], target[2]},
                     f::Vector3{up[0], up[1], up[2]});
}

bool EngineViewProjection::screenToWorldRay(float x, float y, float nearPoint[3], float farPoint[3]) const
{
    const f::ScreenMetrics& m = f::g_screenMetrics;
    f::Vector3 origin;
    f::Vector3 direction;
    // Measured against the whole display, not the free area, because the projection already
    // contains the offset. On failure both output points are left untouched.
    if (!f::screenToWorldRay(f::g_camera.projection, f::g_camera.view, origin, direction, x, y, m.pixelWidthF,
                             m.pixelHeightF, m.nearDistance)) {
        return false;
    }
    // Falls back to 50 when the screen's near and far distances span no positive range, so the two
    // points don't coincide.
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
