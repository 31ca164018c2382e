/*
 * Simulates a rectangular cloth hung by its two top corners and keeps a triangle mesh in step with
 * it. build() lays out the points, links and mesh, and has to run before step() has any effect.
 * Each step() adds wind to the points, copies their positions to the mesh, runs the Verlet solver
 * and pins the corners to the anchor again. Points and vertices share one index order, row by row
 * from the bottom.
 */
#include "visual/world/Banner.h"

#include "visual/world/CameraController.h"

#include <cmath>

namespace kv {

Banner::~Banner() = default;

// Columns and rows must be at least 1, since the spacing divides by them, and the point count must
// fit the 16-bit mesh indices.
void Banner::build(int32_t columns, int32_t rows, const float anchor[3], bool ownTeam, float width, float height,
                   float angle)
{
    // Starting from the anchor's x puts banners at different places out of step with each other.
    m_phase = anchor[0];
    m_columns = columns;
    m_rows = rows;
    m_points.clear();
    m_constraints.clear();
    m_vertices.clear();
    m_indices.clear();
    for (int32_t r = 0; r <= rows; ++r) {
        for (int32_t c = 0; c <= columns; ++c) {
            Point p{};
            p.position[0] = width / static_cast<float>(columns) * static_cast<float>(c);
            p.position[1] = height / static_cast<float>(rows) * static_cast<float>(r);
            p.mass = 0.1f;
            p.inverseMass = 10.0f;
            m_points.push_back(p);
        }
    }
    const auto link = [&](int32_t a, int32_t b) {
        const Point& pa = m_points[static_cast<size_t>(a)];
        const Point& pb = m_points[static_cast<size_t>(b)];
        const float dx = pb.position[0] - pa.position[0];
        const float dy = pb.position[1] - pa.position[1];
        const float dz = pb.position[2] - pa.position[2];
        m_constraints.push_back({a, b, std::sqrt(dx * dx + dy * dy + dz * dz)});
    };
    // Each cell links its lower left corner upward and to the right; the last column and the top
    // row are closed separately. Two columns by one row give 4 + 1 + 2 = 7 links.
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            link(pointIndex(r, c), pointIndex(r + 1, c));
            link(pointIndex(r, c), pointIndex(r, c + 1));
        }
        link(pointIndex(r, columns), pointIndex(r + 1, columns));
    }
    for (int32_t c = 0; c < columns; ++c) {
        link(pointIndex(rows, c), pointIndex(rows, c + 1));
    }
    // The own team shows the left half of the texture, the other the right.
    for (const Point& p : m_points) {
        // Must happen while x still runs from 0 to width: halfway across gives u = 0.25 for the
        // own team and 0.75 for the other.
        m_vertices.push_back({p.position[0], p.position[1], p.position[2],
                              (p.position[0] / width) * 0.5f + (ownTeam ? 0.0f : 0.5f), p.position[1] / height});
    }
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const auto i = [&](int32_t rr, int32_t cc) { return static_cast<uint16_t>(pointIndex(rr, cc)); };
            m_indices.insert(m_indices.end(), {i(r, c), i(r, c + 1), i(r + 1, c), i(r + 1, c), i(r, c + 1),
                                               i(r + 1, c + 1)});
        }
    }
    for (Point& p : m_points) {
        // Centring x first makes the anchor the middle of the bottom edge and the pivot of the
        // rotation.
        float x = p.position[0] - width / 2.0f;
        float y = p.position[1];
        rotate2D(x, y, angle, x, y);
        p.rest[0] = x;
        p.rest[1] = y;
        p.rest[2] = p.position[2];
        for (int k = 0; k < 3; ++k) {
            p.position[k] = anchor[k] + p.rest[k];
            // Equal current and previous positions mean the cloth starts at rest.
            p.previous[k] = p.position[k];
        }
    }
}

void Banner::moveTo(const float anchor[3])
{
    // Only position changes, so the next step counts the move as motion, and the mesh follows when
    // step() copies the points.
    for (Point& p : m_points) {
        for (int k = 0; k < 3; ++k) {
            p.position[k] = anchor[k] + p.rest[k];
        }
    }
}

void Banner::step(const float anchor[3], float dt)
{
    if (m_points.empty()) {
        return;
    }
    m_phase += 3.0f * dt;
    const float c1 = std::cos(0.143f * m_phase);
    const float c0 = std::cos(m_phase);
    const float s2 = std::sin(2.0f * m_phase);
    const float sh = std::sin(0.5f * m_phase);
    float w[3] = {0.5f * c0 + 0.5f, 2.0f * s2, 0.8f * sh + 0.4f};
    const float lengthSquared = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    if (lengthSquared >= 1e-6f) {
        const float inverse = 1.0f / std::sqrt(lengthSquared);
        for (float& v : w) {
            v *= inverse;
        }
    }
    // The normalised direction is scaled by a slowly varying strength. At phase 0 the direction is
    // (1, 0, 0.4) / 1.077, so wx = 0.825 * 0.928 = 0.766.
    const float wx = (0.275f * c1 + 0.55f) * w[0];
    const float wy = (0.5f * c1 + 1.0f) * w[1];
    const float wz = (0.3f * c1 + 0.6f) * w[2];
    for (int32_t r = 0; r <= m_rows; ++r) {
        const float wave = std::sin(0.9f * static_cast<float>(r) + m_phase);
        for (int32_t c = 0; c <= m_columns; ++c) {
            const size_t i = static_cast<size_t>(pointIndex(r, c));
            Point& p = m_points[i];
            p.acceleration[0] += wx * p.inverseMass;
            p.acceleration[1] += wy * wave * p.inverseMass;
            p.acceleration[2] += wz * p.inverseMass;
            // Copied before the solver runs, so the mesh shows the previous step's result with its
            // corners already pinned.
            m_vertices[i].x = p.position[0];
            m_vertices[i].y = p.position[1];
            m_vertices[i].z = p.position[2];
        }
    }
    const float gravity[3] = {0.0f, -0.6f, 0.0f};
    stepVerletCloth(m_points, m_constraints, gravity, dt);
    // The two top corners stay pinned beside the leader.
    for (const int32_t column : {0, m_columns}) {
        // The solver moves the corners like other points, so they are reset after it; setting
        // previous too keeps them from gathering speed.
        Point& p = m_points[static_cast<size_t>(pointIndex(m_rows, column))];
        for (int k = 0; k < 3; ++k) {
            p.position[k] = anchor[k] + p.rest[k];
            p.previous[k] = p.position[k];
        }
    }
}

// Velocity is implied by position minus previous and is not scaled by dt, so motion depends on
// steady step sizes. Accelerations are cleared once used, and callers add them afresh for each
// step.
void stepVerletCloth(std::vector<Banner::Point>& points, const std::vector<Banner::Constraint>& constraints,
                     const float gravity[3], float dt)
{
    const float dt2 = dt * dt;
    for (Banner::Point& p : points) {
        for (int k = 0; k < 3; ++k) {
            const float current = p.position[k];
            p.position[k] += (current - p.previous[k]) + (p.acceleration[k] + gravity[k]) * dt2;
            p.previous[k] = current;
            p.acceleration[k] = 0.0f;
        }
    }
    // Each constraint once, without a square root: the first-order form
    // r^2 / (d.d + r^2) - 1/2 of the exact projection, close while the
    // cloth stays near its rest lengths, and the stepping stays cheap.
    for (const Banner::Constraint& c : constraints) {
        Banner::Point& a = points[static_cast<size_t>(c.a)];
        Banner::Point& b = points[static_cast<size_t>(c.b)];
        float d[3];
        float lengthSquared = 0.0f;
        for (int k = 0; k < 3; ++k) {
            d[k] = b.position[k] - a.position[k];
            lengthSquared += d[k] * d[k];
        }
        const float weights = a.inverseMass + b.inverseMass;
        const float restSquared = c.restLength * c.restLength;
        // Skips pairs that cannot move and pairs whose lengths would make the division below break
        // down.
        if (weights <= 0.0f || lengthSquared + restSquared <= 1e-12f) {
            continue;
        }
        // Negative when stretched, pulling the ends together, and positive when squeezed. With
        // rest length 1, distance 1.1 and inverse masses of 10, f is about -0.00475; each end
        // moves 0.052 and the distance becomes about 0.9955.
        const float f = (restSquared / (lengthSquared + restSquared) - 0.5f) * 2.0f / weights;
        for (int k = 0; k < 3; ++k) {
            a.position[k] -= d[k] * f * a.inverseMass;
            b.position[k] += d[k] * f * b.inverseMass;
        }
    }
}

}  // namespace kv
