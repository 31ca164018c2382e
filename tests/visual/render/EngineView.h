#pragma once

// The battle world's camera written into the engine's camera, as the
// battle screen's view does.

#include "battle/world/ViewProjection.h"
#include "engine/gfx/Camera.h"

namespace rendertest {

class EngineViewProjection final : public kv::ViewProjection {
public:
    explicit EngineViewProjection(float aspect) : aspect_(aspect) {}
    Perspective display() const override {
        Perspective p;
        p.aspect = aspect_;
        return p;
    }
    void setPerspectiveProjection(const Perspective& p) override {
        f::setPerspectiveProjection(p.fieldOfView, p.aspect, p.nearPlane, p.farPlane);
    }
    void setViewLookAt(const float eye[3], const float target[3], const float up[3]) override {
        f::setViewLookAt({eye[0], eye[1], eye[2]}, {target[0], target[1], target[2]}, {up[0], up[1], up[2]});
    }

private:
    float aspect_;
};

}  // namespace rendertest
