#pragma once

#include <array>
#include <cstdint>
#include <vector>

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

    void clear();
    void create(int32_t columns);
    void release() { clear(); }
    // frames: columns x 6 floats; the first flatColumns lie flat, edge (0..1)
    // shades the column where the roll begins.
    void update(const float* frames, int32_t columns, int32_t flatColumns, float edge);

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
};

// The 4 x 4 matrix (row-major, acting on column vectors) that moves a point P
// along the light direction L onto the plane N . P = d:
// P - ((N . P - d) / (N . L)) L.
std::array<float, 16> makePlanarShadowMatrix(const float normal[3], const float light[3], float d);

}  // namespace kv
