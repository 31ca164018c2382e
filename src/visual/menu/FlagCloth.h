#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "visual/world/Banner.h"

namespace f {
class Mesh;
class TextureOffscreen;
class UINode;
struct Matrix4;
}  // namespace f

namespace kv {

// A side's banner before and after a battle: a grid of mass points joined
// by distance constraints, its top edge pinned to a moving anchor, stepped
// by a damped Verlet integrator with one constraint pass a step, drawn lit
// on both faces with the side's rendered banner. Points and constraints are
// the team banner's records; the step is the cloth's own.
class FlagCloth {
public:
    struct Vertex {
        float x, y, z;
        float u, v;
        float nx, ny, nz;
    };
    struct Parameters {
        float width = 10.5f;
        float height = 10.0f;
        int32_t columns = 10;
        int32_t rows = 7;
        float offset[3] = {0.0f, -3.4f, 0.0f};
        bool pinWholeTop = true;
        std::vector<int32_t> pins;  // top-row columns, without pinWholeTop
    };
    // A node's rectangle in pixels, its corner from the screen's top left
    // as the engine's viewport takes it.
    struct Viewport {
        float width = 0.0f;
        float height = 0.0f;
        float left = 0.0f;
        float top = 0.0f;
        float aspect = 1.0f;
    };
    static constexpr float Gravity = -20.0f;
    static constexpr float Damping = 0.94f;
    static constexpr float Mass = 0.1f;

    FlagCloth();
    ~FlagCloth();
    FlagCloth(const FlagCloth&) = delete;
    FlagCloth& operator=(const FlagCloth&) = delete;

    // Columns and rows are cells (at least 1 each, and the points fit 16-bit
    // indices); a build replaces the previous one.
    void build(const Parameters& parameters);
    void setTexture(f::TextureOffscreen* texture) { m_texture = texture; }
    // One step towards the anchor (the top-left corner's place).
    void update(const float anchor[3], float dt);
    // The node's rectangle, from the matrix it is drawn with (translation
    // and scale in UI units).
    static Viewport computeViewport(const f::UINode& node, const f::Matrix4& matrix);
    // target + (sin(angle) * distance, height, cos(angle) * distance).
    static void orbitEye(const float target[3], float angle, float distance, float height, float eye[3]);
    // The cloth's 3-D view in the rectangle: depth cleared, perspective with
    // the screen's field of view and planes, lit texture shader.
    void beginRender(const Viewport& viewport, const float eye[3], const float target[3]);
    // Nothing without a texture; else both faces, the back lit half as much.
    void draw();
    // Back to the full screen and 2-D drawing.
    void endRender();
    // All three, seen straight on from distance in front of the origin.
    void renderInView(const Viewport& viewport, float distance);
    void release();

    // The point at row r (0 bottom, rows() the pinned top) and column c.
    int32_t pointIndex(int32_t row, int32_t column) const { return row * (m_columns + 1) + column; }
    int32_t columns() const { return m_columns; }
    int32_t rows() const { return m_rows; }
    const std::vector<Banner::Point>& points() const { return m_points; }
    const std::vector<Banner::Constraint>& constraints() const { return m_constraints; }
    const std::vector<Vertex>& vertices() const { return m_vertices; }
    const std::vector<uint16_t>& indices() const { return m_indices; }
    const std::vector<int32_t>& pins() const { return m_pins; }
    f::TextureOffscreen* texture() const { return m_texture; }
    int32_t drawCount() const { return m_draws; }

private:
    void refreshVertices();
    void step(float dt);
    void pin(const float anchor[3]);

    std::vector<Banner::Point> m_points;
    std::vector<Banner::Constraint> m_constraints;
    std::vector<Vertex> m_vertices;
    std::vector<uint16_t> m_indices;
    std::unique_ptr<f::Mesh> m_mesh;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    float m_width = 0.0f;
    float m_height = 0.0f;
    std::vector<int32_t> m_pins;
    f::TextureOffscreen* m_texture = nullptr;
    float m_offset[3] = {0.0f, 0.0f, 0.0f};
    float m_cellWidth = 0.0f;
    int32_t m_draws = 0;
};

}  // namespace kv
