#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace f {
class Mesh;
class Texture;
}  // namespace f

namespace kv {

// The story scroll's sheet: a grid of columns x 9 vertices with torn top and
// bottom edges and a fixed relief (curled corners, raised ends, a fold along
// the middle), re-shaped every frame from the roll's column frames.
class ScrollPaper {
public:
    static constexpr int32_t Rows = 9;
    // Per vertex: position (3), texture coordinates (2), normal (3) and the
    // colour as packed bytes red, green, blue, alpha (1).
    static constexpr int32_t VertexFloats = 9;
    // Per column frame: base position (3) and normal (3).
    static constexpr int32_t FrameFloats = 6;

    ScrollPaper();
    ~ScrollPaper();
    ScrollPaper(const ScrollPaper&) = delete;
    ScrollPaper& operator=(const ScrollPaper&) = delete;

    void clear();
    void create(int32_t columns);
    // Also lets the device mesh go.
    void release();
    // frames: columns x 6 floats; the first flatColumns lie flat, edge (0..1)
    // shades the column where the roll begins.
    void update(const float* frames, int32_t columns, int32_t flatColumns, float edge);

    // Shadow, page side and back side with the current camera. model: 4 x 4
    // rows acting on column vectors; pageParameters tint the back (its fade).
    void render(const float light[3], const std::array<float, 16>& model, f::Texture* page, f::Texture* back,
                f::Texture* toon, const float pageParameters[4]);
    // The warm light's flicker: drifts towards a random value each frame.
    static float stepFlicker(float flicker, int32_t random) { return flicker + 0.06f * ((random & 255) / 256.0f - 0.4f - flicker); }

    int32_t columns() const { return m_columns; }
    bool empty() const { return m_vertices.empty(); }
    float relief(int32_t column, int32_t row) const;
    const float* vertex(int32_t column, int32_t row) const;
    // The colour's four bytes in memory order.
    std::array<uint8_t, 4> colour(int32_t column, int32_t row) const;
    const std::vector<float>& vertices() const { return m_vertices; }

private:
    int32_t index(int32_t column, int32_t row) const { return row * m_columns + column; }

    int32_t m_columns = 0;
    std::vector<float> m_relief;
    std::vector<float> m_baseY;
    std::vector<float> m_vertices;
    std::unique_ptr<f::Mesh> m_mesh;
    float m_flicker = 0.0f;
};

// The 4 x 4 matrix (row-major, acting on column vectors) that moves a point P
// along the light direction L onto the plane N . P = d:
// P - ((N . P - d) / (N . L)) L.
std::array<float, 16> makePlanarShadowMatrix(const float normal[3], const float light[3], float d);

}  // namespace kv
