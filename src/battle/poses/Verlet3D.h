#pragma once

#include <vector>

namespace kv {

// The three-dimensional form of the dangling solver, for cloth such as
// banners. Float, drawn only.
class Verlet3D {
public:
    struct Point {
        float position[3] = {0.0f, 0.0f, 0.0f};
        float previous[3] = {0.0f, 0.0f, 0.0f};
        float attachment[3] = {0.0f, 0.0f, 0.0f};  // used by its owner
        float acceleration[3] = {0.0f, 0.0f, 0.0f};
        float weight = 0.0f;
        float gravityFactor = 0.0f;
    };
    struct Stick {
        int a = 0;
        int b = 1;
        float rest = 0.0f;
    };

    // Gravity into every point's acceleration, integration, then one relaxation of every stick.
    void step(float gravityX, float gravityY, float gravityZ, float dt);

    std::vector<Point> points;
    std::vector<Stick> sticks;
};

} // namespace kv
