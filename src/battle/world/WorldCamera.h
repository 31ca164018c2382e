#pragma once

namespace kv {

// The camera a world frames its view with: the visual side's camera
// controller (eased moves, shake) behind a seam, since the battle sits
// below the visuals. The base is a still camera, which is what a headless
// world uses.
class WorldCamera {
public:
    struct Pose {
        float previous[3] = {0.0f, 0.0f, 30.0f};
        float position[3] = {0.0f, 0.0f, 30.0f};
        float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // quaternion x, y, z, w
        float up[3] = {0.0f, 1.0f, 0.0f};
    };

    virtual ~WorldCamera();
    virtual Pose pose() const;
    // The shake spring advances, then the camera eases towards its goal
    // with the factor 1 - base^dt.
    virtual void update(float dt, float base);
};

} // namespace kv
