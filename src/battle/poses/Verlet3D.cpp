/*
 * Steps points and sticks in three dimensions: gravity adds to the acceleration already on a
 * point, the point moves on with its damped implied velocity, and the sticks then correct the
 * distances.
 */
#include "battle/poses/Verlet3D.h"

#include "battle/poses/Verlet2D.h"

#include <cstddef>

namespace kv {

void Verlet3D::step(float gravityX, float gravityY, float gravityZ, float dt)
{
    const float gravity[3] = {gravityX, gravityY, gravityZ};
    const float h = dt * dt;
    for (Point& p : points) {
        for (int i = 0; i < 3; ++i) {
            p.acceleration[i] += gravity[i] * p.gravityFactor;
            const float next = p.position[i] + (p.position[i] - p.previous[i]) * 0.97f + p.acceleration[i] * h;
            p.previous[i] = p.position[i];
            p.position[i] = next;
            p.acceleration[i] = 0.0f;
        }
    }
    const int n = static_cast<int>(points.size());
    for (const Stick& s : sticks) {
        if (s.a < 0 || s.a >= n || s.b < 0 || s.b >= n) {
            continue;
        }
        // Positions are corrected in place while previous stays as it was, so the correction also
        // feeds the next step's velocity.
        relaxVerletStick(points[static_cast<size_t>(s.a)].position, points[static_cast<size_t>(s.b)].position, 3,
                         s.rest);
    }
}

} // namespace kv
