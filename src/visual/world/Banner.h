#pragma once

#include <cstdint>
#include <vector>

namespace kv {

// A team leader's cloth banner: a grid of mass points joined by distance
// constraints, blown by a changing wind and pinned at its two top corners
// beside the leader. The world's overlay pass draws its vertices and
// indices two-sided with the texture below (front full, back at 60 %).
class Banner {
public:
    struct Point {
        float position[3];
        float previous[3];
        float rest[3];  // offset from the anchor
        float acceleration[3];
        float mass;
        float inverseMass;
    };
    struct Constraint {
        int32_t a;
        int32_t b;
        float restLength;
    };
    struct Vertex {
        float x, y, z, u, v;
    };

    static constexpr const char* TEXTURE = "/gfx/test_banner.png";

    Banner() = default;
    ~Banner();
    Banner(const Banner&) = delete;
    Banner& operator=(const Banner&) = delete;

    void build(int32_t columns, int32_t rows, const float anchor[3], bool ownTeam, float width, float height,
               float angle);
    void moveTo(const float anchor[3]);
    void step(const float anchor[3], float dt);

    // The point at row r (0 bottom) and column c.
    int32_t pointIndex(int32_t row, int32_t column) const { return row * (m_columns + 1) + column; }
    int32_t columns() const { return m_columns; }
    int32_t rows() const { return m_rows; }
    float phase() const { return m_phase; }
    const std::vector<Point>& points() const { return m_points; }
    const std::vector<Constraint>& constraints() const { return m_constraints; }
    const std::vector<Vertex>& vertices() const { return m_vertices; }
    const std::vector<uint16_t>& indices() const { return m_indices; }

private:
    float m_phase = 0.0f;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    std::vector<Point> m_points;
    std::vector<Constraint> m_constraints;
    std::vector<Vertex> m_vertices;
    std::vector<uint16_t> m_indices;
};

// One Verlet step of cloth points under gravity, then the constraints
// relaxed once each; accelerations are cleared.
void stepVerletCloth(std::vector<Banner::Point>& points, const std::vector<Banner::Constraint>& constraints,
                     const float gravity[3], float dt);

}  // namespace kv
