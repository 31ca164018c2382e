/*
 * Swings points by Verlet integration: velocity is not stored but implied by the gap between
 * current and previous position. A step moves the points first, then pulls stick ends towards
 * their rest distance. Sticks are corrected in list order, so a later one can disturb an earlier
 * one that shares a point.
 */
#include "battle/poses/Verlet2D.h"

#include <cmath>
#include <cstddef>

namespace kv {

namespace {

constexpr float kVerletDamping = 0.97f;

} // namespace

void relaxVerletStick(float* a, float* b, int dimensions, float rest)
{
    float d[3] = {0.0f, 0.0f, 0.0f};
    float sum = 0.0f;
    for (int i = 0; i < dimensions; ++i) {
        d[i] = b[i] - a[i];
        sum += d[i] * d[i];
    }
    const float length = std::sqrt(sum);
    // Coincident ends give no direction and would divide by zero, so they stay put.
    if (length == 0.0f) {
        return;
    }
    // Positive when stretched, negative when squashed: with rest 1 and ends 2 apart, k is 0.5, so
    // both ends move 0.5 inwards and the gap becomes 1.
    const float k = 1.0f - rest / length;
    for (int i = 0; i < dimensions; ++i) {
        const float move = d[i] * k * 0.5f;
        a[i] += move;
        b[i] -= move;
    }
}

Verlet2D Verlet2D::createPendulum(float length, float x, float y)
{
    Verlet2D v;
    for (int i = 0; i < 2; ++i) {
        Point p;
        p.offsetY = i == 0 ? 0.0f : -length;
        p.x = x + p.offsetX;
        p.y = y + p.offsetY;
        // Equal previous and current positions start the pendulum at rest.
        p.previousX = p.x;
        p.previousY = p.y;
        p.weight = 0.1f;
        p.gravityFactor = 1.0f / 0.1f;
        v.points.push_back(p);
    }
    v.sticks.push_back(Stick{0, 1, length});
    return v;
}

void Verlet2D::step(float gravityX, float gravityY, float dt)
{
    const float h = dt * dt;
    for (Point& p : points) {
        const float nx = p.x + (p.x - p.previousX) * kVerletDamping + (gravityX * p.gravityFactor + p.accelerationX) * h;
        const float ny = p.y + (p.y - p.previousY) * kVerletDamping + (gravityY * p.gravityFactor + p.accelerationY) * h;
        p.previousX = p.x;
        p.previousY = p.y;
        p.x = nx;
        p.y = ny;
        // An acceleration lasts one step and must be set again for the next.
        p.accelerationX = 0.0f;
        p.accelerationY = 0.0f;
    }
    const int n = static_cast<int>(points.size());
    for (const Stick& s : sticks) {
        if (s.a < 0 || s.a >= n || s.b < 0 || s.b >= n) {
            continue;
        }
        Point& a = points[static_cast<size_t>(s.a)];
        Point& b = points[static_cast<size_t>(s.b)];
        float pa[2] = {a.x, a.y};
        float pb[2] = {b.x, b.y};
        relaxVerletStick(pa, pb, 2, s.rest);
        a.x = pa[0];
        a.y = pa[1];
        b.x = pb[0];
        b.y = pb[1];
    }
}

void Verlet2D::copyFrom(const Verlet2D& source)
{
    for (size_t i = 0; i < points.size() && i < source.points.size(); ++i) {
        points[i] = source.points[i];
    }
    // With no source stick the rest length is 0, which draws the ends together.
    const float rest = source.sticks.empty() ? 0.0f : source.sticks[0].rest;
    for (Stick& s : sticks) {
        s = Stick{0, 1, rest};
    }
}

} // namespace kv
