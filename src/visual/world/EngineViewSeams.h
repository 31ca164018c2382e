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

private:
    f::Frustum m_frustum;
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
