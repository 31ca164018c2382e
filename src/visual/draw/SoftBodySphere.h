#pragma once

#include "engine/gfx/Camera.h"
#include "visual/draw/MeshDrawing.h"

namespace f {
class Mesh;
class Texture;
}  // namespace f

namespace kv {

// The lit, textured sphere drawn for every soft-body object of the battle
// world; one process-wide instance, made when the world starts.
class SoftBodySphere {
public:
    // Sphere of radius r + 0.1 (level 2, CPU arrays kept, registered as a
    // disposable mesh); texture B is the one drawn.
    static void create(f::Texture* textureA, f::Texture* textureB, float radius);
    static void destroy();
    // Draws the sphere at the body, turned towards the camera.
    static void draw(const float bodyPosition[3], const f::Matrix4& bodyTransform);

    static f::Mesh* mesh();
    static float radius();
};

// The inverse of a matrix's 3 x 3 part in a 4 x 4 (identity when singular).
f::Matrix4 inverseUpper3x3(const f::Matrix4& m);

}  // namespace kv
