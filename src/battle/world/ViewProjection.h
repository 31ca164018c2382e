#pragma once

namespace kv {

// The engine's view and projection as the battle world sets them for
// drawing, and the unprojection that turns a screen point into a view ray.
// The base remembers nothing and has no ray, which is what a headless world
// uses.
class ViewProjection {
public:
    struct Perspective {
        float fieldOfView = 45.0f;  // degrees
        float aspect = 1.5f;
        float nearPlane = 10.0f;
        float farPlane = 60.0f;
    };

    virtual ~ViewProjection();
    // The display's own projection values.
    virtual Perspective display() const;
    virtual void setPerspectiveProjection(const Perspective& perspective);
    virtual void setViewLookAt(const float eye[3], const float target[3], const float up[3]);
    virtual void updateFrustum(const Perspective& perspective, const float eye[3], const float target[3],
                               const float up[3]);
    // The near and far points of the ray through the screen point under the
    // current view and projection; false when there is none.
    virtual bool screenToWorldRay(float screenX, float screenY, float nearPoint[3], float farPoint[3]) const;
};

} // namespace kv
