/*
 * Keeps the scroll's sheet as a vertex grid in main memory and draws it in three passes from one
 * mesh. create() lays out the grid, its tears and its relief; update() bends them along the roll's
 * column frames; render() copies the result into the device mesh, which it makes on first use.
 * Positions are computed anew from m_baseY and m_relief on each update, so the deformation does
 * not add up over frames. create() has to come first, because without columns the other two return
 * at once.
 */
#include "menus/story/ScrollPaper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/util/VisualRandom.h"
#include "menus/story/StoryMatrices.h"
#include "visual/render/RenderHooks.h"

namespace kv {

namespace {

// Copies the bytes in memory order instead of shifting them, so red comes first in the vertex
// whatever the machine's byte order.
uint32_t packColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const uint8_t bytes[4] = {r, g, b, a};
    uint32_t packed = 0;
    std::memcpy(&packed, bytes, 4);
    return packed;
}

// The ninth float of a vertex carries four colour bytes, not a number, so the bits are copied and
// must not be converted.
void storeColour(float* vertex, uint32_t packed) { std::memcpy(&vertex[8], &packed, 4); }

// The torn edges: (column, change of y) for the top and bottom rows.
struct Tear {
    int32_t column;
    float dy;
};
// Negative steps pull the top edge down and positive ones lift the bottom edge: column 20 of the
// top row goes from y 3.0 to 2.8.
constexpr Tear kTopTears[] = {{20, -0.2f}, {22, -0.07f}, {65, -0.043f}, {66, -0.08f}, {67, -0.026f}};
constexpr Tear kBottomTears[] = {{80, 0.08f}, {10, 0.04f}, {50, 0.03f}, {51, 0.08f}, {52, 0.06f}};

constexpr int32_t kShadowShader = 38;
constexpr int32_t kPageShader = 52;
constexpr int32_t kBackShader = 58;

}  // namespace

ScrollPaper::ScrollPaper() = default;

ScrollPaper::~ScrollPaper() { release(); }

// The device buffer goes before the mesh that owns it. A second call finds no mesh and just clears
// the empty arrays again.
void ScrollPaper::release()
{
    if (m_mesh != nullptr) {
        m_mesh->buffer.release();
        m_mesh.reset();
    }
    clear();
}

void ScrollPaper::clear()
{
    m_columns = 0;
    m_relief.clear();
    m_baseY.clear();
    m_vertices.clear();
}

void ScrollPaper::create(int32_t columns)
{
    clear();
    // A single column would divide by zero in the columns - 1 below, so the sheet stays empty
    // instead.
    if (columns < 2) {
        return;
    }
    m_columns = columns;
    const size_t count = static_cast<size_t>(columns) * Rows;
    m_vertices.assign(count * VertexFloats, 0.0f);
    m_relief.assign(count, 0.0f);
    m_baseY.assign(count, 0.0f);
    const uint32_t white = packColour(255, 255, 255, 255);
    for (int32_t j = 0; j < Rows; ++j) {
        for (int32_t i = 0; i < columns; ++i) {
            float* v = &m_vertices[static_cast<size_t>(index(i, j)) * VertexFloats];
            const float s = static_cast<float>(i) / static_cast<float>(columns - 1);
            v[0] = -5.0f + 10.0f * s;
            v[1] = 3.0f - 6.0f * static_cast<float>(j) / 8.0f;
            v[2] = 0.0f;
            v[3] = s;
            v[4] = 1.0f - static_cast<float>(j) / 8.0f;
            v[5] = 0.0f;
            v[6] = 0.0f;
            v[7] = -1.0f;
            storeColour(v, white);
        }
    }
    // Moves a vertex and its texture v together: y 3 gives v 1 and y -3 gives v 0. A tear
    // therefore cuts the picture off instead of squeezing it.
    const auto setY = [this](int32_t column, int32_t row, float y) {
        float* v = &m_vertices[static_cast<size_t>(index(column, row)) * VertexFloats];
        v[1] = y;
        v[4] = y / 6.0f + 0.5f;
    };
    // Inner rows closer to the edges than an even spacing.
    for (int32_t i = 0; i < columns; ++i) {
        for (int32_t row : {1, 2, 3}) {
            setY(i, row, 3.0f - 0.3f * static_cast<float>(row));
        }
        for (int32_t row : {5, 6, 7}) {
            setY(i, row, -3.0f + 0.3f * static_cast<float>(8 - row));
        }
    }
    for (const Tear& tear : kTopTears) {
        if (tear.column < columns) {
            setY(tear.column, 0, vertex(tear.column, 0)[1] + tear.dy);
        }
    }
    for (const Tear& tear : kBottomTears) {
        if (tear.column < columns) {
            setY(tear.column, Rows - 1, vertex(tear.column, Rows - 1)[1] + tear.dy);
        }
    }
    // Taken after the tears and the row spacing, since update() rebuilds every y from this copy
    // and would lose them otherwise.
    for (int32_t j = 0; j < Rows; ++j) {
        for (int32_t i = 0; i < columns; ++i) {
            m_baseY[static_cast<size_t>(index(i, j))] = vertex(i, j)[1];
        }
    }

    // The relief: corners curl up beyond 34 columns from the centre.
    const float half = static_cast<float>(columns) / 2.0f;
    for (int32_t j = 0; j < Rows; ++j) {
        for (int32_t i = 0; i < columns; ++i) {
            // With 100 columns, column 0 is 50 from the centre. In row 0, d is 4.5, curl is 16 *
            // 4.5 * 0.02 = 1.44 and the value about 0.299; in row 8, d is 3.5 and the value about
            // 0.14.
            const float c = std::fabs(half - static_cast<float>(i));
            const float d = std::fabs(static_cast<float>(j) - 4.5f);
            float value = 0.0f;
            if (c > 34.0f) {
                const float curl = (c - 34.0f) * d * 0.02f;
                value = curl * curl * d * 0.032f;
            }
            // Replaces the corner curl in the middle row: 0.2 at column 0 and 0.1 halfway along.
            if (j == 4) {
                // A fold that fades from left to right.
                value = 0.2f * (1.0f - static_cast<float>(i) / static_cast<float>(columns));
            }
            m_relief[static_cast<size_t>(index(i, j))] = value;
        }
    }
    // Both ends are raised on top of the curl, then capped. At column 0 of row 0, 0.299 + 0.1
    // stays just under 0.4; at the last of 100 columns, 0.262 + 0.2 is cut to 0.45.
    const float lifts[4] = {0.1f, 0.05f, 0.025f, 0.0125f};
    const float endLifts[3] = {0.2f, 0.1f, 0.05f};
    for (int32_t j = 0; j < Rows; ++j) {
        for (int32_t k = 0; k < 4 && k < columns; ++k) {
            float& r = m_relief[static_cast<size_t>(index(k, j))];
            r = std::min(r + lifts[k], 0.4f);
        }
        for (int32_t k = 0; k < 3 && columns - 1 - k >= 0; ++k) {
            float& r = m_relief[static_cast<size_t>(index(columns - 1 - k, j))];
            r = std::min(r + endLifts[k], 0.45f);
        }
    }
}

// The column count must equal the one given to create(), otherwise the call changes nothing.
// Texture coordinates stay as create() left them.
void ScrollPaper::update(const float* frames, int32_t columns, int32_t flatColumns, float edge)
{
    if (frames == nullptr || columns != m_columns || m_columns == 0) {
        return;
    }
    // Shading starts up to eight columns before the roll, fewer when less paper is rolled: 30 flat
    // columns of 100 start it at 22, 97 at 94. With all 100 flat it starts at 100, so no column is
    // shaded.
    const int32_t shadeStart = flatColumns - std::min(columns - flatColumns, 8);
    // Runs from white at edge 0 to 136, the grey of the columns behind it, at edge 1. When a
    // column joins the flat part and the edge jumps from 0 back to 1, the shading moves on without
    // a visible step.
    const int32_t edgeGrey = 255 - static_cast<int32_t>(std::clamp(edge, 0.0f, 1.0f) * 119.0f);
    for (int32_t i = 0; i < columns; ++i) {
        const float* frame = &frames[static_cast<size_t>(i) * FrameFloats];
        uint32_t packed = packColour(255, 255, 255, 255);
        if (i >= shadeStart) {
            const int32_t g = i == shadeStart ? edgeGrey : 136;
            const auto shade = static_cast<uint8_t>(15 * g / 16);
            packed = packColour(static_cast<uint8_t>(g), shade, shade, 255);
        }
        for (int32_t j = 0; j < Rows; ++j) {
            const size_t at = static_cast<size_t>(index(i, j));
            float* v = &m_vertices[at * VertexFloats];
            const float r = m_relief[at];
            // The relief pushes the vertex out along its column's normal, so curls and fold follow
            // the paper round the roll.
            v[0] = frame[0] + frame[3] * r;
            v[1] = m_baseY[at] + frame[4] * r;
            v[2] = frame[2] + frame[5] * r;
            v[5] = frame[3];
            v[6] = frame[4];
            v[7] = frame[5];
            storeColour(v, packed);
        }
    }
    // Shifts the fold's ends along x so that the sheet's sides are not straight. This must follow
    // the loop, which has just rewritten these positions.
    m_vertices[static_cast<size_t>(index(columns - 1, 4)) * VertexFloats] -= 0.15f;
    m_vertices[static_cast<size_t>(index(0, 4)) * VertexFloats] += 0.2f;
    m_vertices[static_cast<size_t>(index(1, 4)) * VertexFloats] += 0.1f;
}

float ScrollPaper::relief(int32_t column, int32_t row) const
{
    if (column < 0 || column >= m_columns || row < 0 || row >= Rows) {
        return 0.0f;
    }
    return m_relief[static_cast<size_t>(index(column, row))];
}

const float* ScrollPaper::vertex(int32_t column, int32_t row) const
{
    if (column < 0 || column >= m_columns || row < 0 || row >= Rows) {
        return nullptr;
    }
    return &m_vertices[static_cast<size_t>(index(column, row)) * VertexFloats];
}

std::array<uint8_t, 4> ScrollPaper::colour(int32_t column, int32_t row) const
{
    std::array<uint8_t, 4> bytes{};
    if (const float* v = vertex(column, row)) {
        std::memcpy(bytes.data(), &v[8], 4);
    }
    return bytes;
}

// Draws the mesh as shadow, page and back, in that order. It reads the current camera, so the view
// and projection have to be set before the call; a shader that is not available skips its own
// pass.
void ScrollPaper::render(const float light[3], const std::array<float, 16>& model, f::Texture* page, f::Texture* back,
                         f::Texture* toon, const float pageParameters[4])
{
    if (m_columns < 2) {
        return;
    }
    const auto vertexCount = static_cast<uint16_t>(m_columns * Rows);
    // Counts and indices are 16 bits wide: 100 columns need 900 vertices and 4752 indices, and
    // beyond 1366 columns the index count would no longer fit.
    const auto indexCount = static_cast<uint16_t>((m_columns - 1) * (Rows - 1) * 6);
    if (m_mesh == nullptr) {
        m_mesh = std::make_unique<f::Mesh>(f::kVertexPTNC);
    }
    f::MeshBuffer& buffer = m_mesh->buffer;
    // The indices depend on the grid's size alone, so they are written again just when the buffer
    // is new or its counts differ; the vertices follow on every call.
    if (buffer.vertices == nullptr || buffer.vertexCount != vertexCount || buffer.indexCount != indexCount) {
        buffer.allocate(vertexCount, indexCount);
        uint16_t* out = buffer.indices;
        for (int32_t j = 0; j + 1 < Rows; ++j) {
            for (int32_t i = 0; i + 1 < m_columns; ++i) {
                const auto a = static_cast<uint16_t>(index(i, j));
                const auto b = static_cast<uint16_t>(index(i + 1, j));
                const auto c = static_cast<uint16_t>(index(i, j + 1));
                const auto d = static_cast<uint16_t>(index(i + 1, j + 1));
                *out++ = a;
                *out++ = b;
                *out++ = c;
                *out++ = b;
                *out++ = d;
                *out++ = c;
            }
        }
    }
    // Needs the mesh format's vertex to be exactly VertexFloats floats long, with the packed
    // colour last.
    std::memcpy(buffer.vertices, m_vertices.data(), m_vertices.size() * sizeof(float));
    buffer.upload(false);

    m_flicker = stepFlicker(m_flicker, static_cast<int32_t>(VisualRandom::next() * 256.0f));
    const f::Matrix4 modelMatrix = fromRows(model);
    const f::Matrix4 mvp = f::g_camera.projection * f::g_camera.view * modelMatrix;
    const f::Matrix4 inverse = inverseOf(modelMatrix);
    const float planeNormal[3] = {0.0f, 0.0f, 1.0f};
    const float shadowLight[3] = {-0.4319342f, 0.2591605f, 0.8638684f};
    std::array<float, 16> shadowRows = makePlanarShadowMatrix(planeNormal, shadowLight, -0.5f);
    shadowRows[7] -= 0.11f;
    // The projection stands to the right of the model's transform, so the shadow falls on a plane
    // in the sheet's own space and moves with the sheet.
    const f::Matrix4 shadowMvp = mvp * fromRows(shadowRows);

    f::GfxStateImpl& state = renderState();
    state.setBlendMode(1);
    state.setDepthTest(3, true);
    state.setCullMode(0);
    if (f::ShaderI* shader = f::ShaderTable::use(kShadowShader)) {
        shader->setMatrix4(f::kUniformMvp, shadowMvp.m);
        shader->setVec4(f::kUniformColor, 0.1f, 0.0f, 0.0f, 0.4f);
        f::drawMesh(m_mesh.get(), indexCount);
    }

    // The shadow's depth must not hide the sheet that is drawn over it.
    state.clearDepth();
    state.setCullMode(2);
    state.setBlendMode(0);
    state.setDepthTest(1, true);
    if (f::ShaderI* shader = f::ShaderTable::use(kPageShader)) {
        if (page != nullptr) {
            f::GfxCache::bindTexture(page, 0);
        }
        shader->setMatrix4(f::kUniformMvp, mvp.m);
        shader->setMatrix4(f::kUniformModelViewInv, inverse.m);
        shader->setVec4(f::kUniformColor2, 0.0f, 0.0f, 0.0f, 0.0f);
        shader->setVec4(f::kUniformColor, 1.0f, 0.6f, 0.3f, m_flicker);
        shader->setVec4(f::kUniformLight, light[0], light[1], light[2], 0.0f);
        f::drawMesh(m_mesh.get(), indexCount);
    }

    if (f::ShaderI* shader = f::ShaderTable::use(kBackShader)) {
        if (back != nullptr) {
            f::GfxCache::bindTexture(back, 0);
        }
        if (toon != nullptr) {
            f::GfxCache::bindTexture(toon, 2);
        }
        shader->setMatrix4(f::kUniformMvp, mvp.m);
        shader->setMatrix4(f::kUniformModelViewInv, inverse.m);
        shader->setVec4(f::kUniformColor2, pageParameters[0], pageParameters[1], pageParameters[2], pageParameters[3]);
        shader->setVec4(f::kUniformColor, 1.0f, 1.0f, 1.0f, 0.7f);
        // The back faces the other way, so the light is negated for it and the cull mode below
        // differs from the page's.
        shader->setVec4(f::kUniformLight, -light[0], -light[1], -light[2], 0.0f);
        state.setCullMode(1);
        f::drawMesh(m_mesh.get(), indexCount);
    }
    f::ShaderTable::release();
}

// The light must not run parallel to the plane, because the dot product is a divisor. With
// render()'s values every point lands on z -0.5, and the origin goes to (0.25, -0.15, -0.5).
std::array<float, 16> makePlanarShadowMatrix(const float normal[3], const float light[3], float d)
{
    const float nl = normal[0] * light[0] + normal[1] * light[1] + normal[2] * light[2];
    std::array<float, 16> m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[static_cast<size_t>(r * 4 + c)] = (r == c ? 1.0f : 0.0f) - light[r] * normal[c] / nl;
        }
        m[static_cast<size_t>(r * 4 + 3)] = light[r] * d / nl;
    }
    m[15] = 1.0f;
    return m;
}

}  // namespace kv
