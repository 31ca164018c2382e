#pragma once

#include "battle/world/DebugLineBatch.h"
#include "battle/world/ViewProjection.h"

#include "engine/gfx/Camera.h"

namespace kv {

// The world's view and projection go into the engine's process camera; the
// frustum the world culls with is kept here.
class EngineViewProjection : public ViewProjection {
public:
    Perspective display() const override;
    void setPerspectiveProjection(const Perspective& perspective) override;
    void setViewLookAt(const float eye[3], const float target[3], const float up[3]) override;
    void updateFrustum(const Perspective& perspective, const float eye[3], const float target[3],
                       const float up[3]) override;
    bool screenToWorldRay(float screenX, float screenY, float nearPoint[3], float farPoint[3]) const override;

    const f::Frustum& frustum() const { return m_frustum; }

    // The part of the display (pixels, y down) the world is framed in; the
    // HUD covers the rest. The display's perspective becomes the free part's
    // (its aspect; the field of view spans its height) and the projection is
    // moved off centre onto it, so the whole display is still drawn. A width
    // or height of 0 frames the whole display.
    void setFreeArea(float left, float top, float width, float height);
    // A vertical field of view in place of the display's (0: the display's).
    void setFieldOfView(float degrees) { m_fieldOfView = degrees; }
    // The projection a perspective gives on this display (off centre when a
    // free area is set).
    f::Matrix4 projectionFor(const Perspective& perspective) const;

private:
    bool hasFreeArea() const;

    f::Frustum m_frustum;
    float m_freeArea[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fieldOfView = 0.0f;
};

// The battle's debug lines through the engine's line batch.
class EngineDebugLineBatch : public DebugLineBatch {
public:
    void begin(float width) override;
    void drawLine(const float from[3], const float to[3], const float colour[4]) override;
    void end() override;
};

EngineViewProjection& battleViewProjection();

}  // namespace kv
