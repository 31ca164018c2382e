#pragma once

#include "engine/gfx/Camera.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace f {
class TextureOffscreen;
}

namespace kv {

class GameObject;
class GameWorld;
class VisualProxyTree;

// The shadow map: one offscreen colour target (2048 x 512, linear, no
// depth) and the light's matrices saved by the last shadow pass for the
// main passes to sample with.
struct ShadowTarget {
    static constexpr int32_t WIDTH = 2048;
    static constexpr int32_t HEIGHT = 512;
    f::TextureOffscreen* target = nullptr;
    f::Matrix4 lightView;
    f::Matrix4 lightProjection;
};

// What the renderer asks of the running world besides its objects: the
// visual objects' proxy tree, their boxes, the shadow map.
class VisualWorld {
public:
    // Stores the value in the object's visual value when the id finds it.
    void setObjectVisualValue(GameWorld& world, float value, int32_t objectId);
    void onObjectEvent() {}

    // Shadow target (when a graphics platform exists); released at stop.
    void start();
    void stop();
    ShadowTarget& shadow() { return m_shadow; }

    // The world box of an object: its resource's local box (with flag 8 of
    // the visual component, 3 lower), scaled, turned and moved.
    static bool computeBounds(const GameObject& object, float min[3], float max[3]);

    // The light's matrices for a view of the field of view and aspect and
    // the world's light direction.
    static void lightMatrices(float fieldOfView, float aspect, const float light[3], f::Matrix4& view,
                              f::Matrix4& projection);
    // Draws the casters into the shadow target from the light (hidden and
    // invisible objects skipped, each lifted 0.06 along y) and saves the
    // light's matrices. Nothing without a target.
    void renderShadowPass(GameWorld& world, const std::vector<GameObject*>& casters, const float light[3],
                          float fieldOfView, float aspect, bool mirrored);
    // Casters the last pass drew.
    int32_t lastShadowCasters() const { return m_lastCasters; }

private:
    ShadowTarget m_shadow;
    int32_t m_lastCasters = 0;
};

VisualWorld& battleVisualWorld();

}  // namespace kv
