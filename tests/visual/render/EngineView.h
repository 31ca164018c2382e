#pragma once

// The battle world's camera written into the engine's camera, as the
// battle screen's view does.

#include "battle/world/ViewProjection.h"
#include "battle/world/WorldCamera.h"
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

// A camera held still at one place (snapped, no easing or shake).
class FixedWorldCamera final : public kv::WorldCamera {
public:
    FixedWorldCamera(float x, float y, float distance) {
        pose_.previous[0] = pose_.position[0] = x;
        pose_.previous[1] = pose_.position[1] = y;
        pose_.previous[2] = pose_.position[2] = distance;
    }
    Pose pose() const override { return pose_; }
    void update(float, float) override {}

private:
    Pose pose_;
};

}  // namespace rendertest
