#pragma once

#include <vector>

namespace kv {

// A small position-based solver for decorations that dangle from a unit's
// picture. Float, drawn only: nothing in the simulation reads it.
class Verlet2D {
public:
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
        float previousX = 0.0f;
        float previousY = 0.0f;
        float offsetX = 0.0f;  // where its owner pins it, relative to the anchor
        float offsetY = 0.0f;
        float accelerationX = 0.0f;
        float accelerationY = 0.0f;
        float weight = 0.0f;
        float gravityFactor = 0.0f;
    };
    struct Stick {
        int a = 0;
        int b = 1;
        float rest = 0.0f;
    };

    // A weight hanging length below the anchor (x, y): two points of weight
    // 0.1 and gravity factor 10, one stick.
    static Verlet2D createPendulum(float length, float x, float y);

    // Integrates every point, then relaxes every stick once.
    void step(float gravityX, float gravityY, float dt);
    // This system's points from the source's, one to one, and every stick
    // joining points 0 and 1 at the source's first rest length.
    void copyFrom(const Verlet2D& source);

    std::vector<Point> points;
    std::vector<Stick> sticks;
};

// Stick relaxation shared by both solvers: each point takes half of the correction.
void relaxVerletStick(float* a, float* b, int dimensions, float rest);

} // namespace kv
