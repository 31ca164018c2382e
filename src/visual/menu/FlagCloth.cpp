/*
 * Simulates a hanging cloth on a grid and draws it as a lit, two-sided mesh. build lays out the
 * points, the constraints between neighbours and the triangles. After that, update copies the
 * points into the vertices, moves them one step and puts the pinned ones back at the anchor. draw
 * uploads those vertices and needs the state set up by beginRender and undone by endRender;
 * renderInView wraps the three and keeps the caller's camera. An empty point list stands for no
 * cloth, and update and draw then do nothing.
 */
#include "visual/menu/FlagCloth.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Camera.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/gfx/TextureOffscreen.h"
#include "engine/ui/UINode.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/render/RenderHooks.h"

namespace kv {

namespace {

constexpr uint8_t kVertexFormat = 7;  // position, normal, texture coordinates
constexpr int32_t kLitTextureSlot = 6;
// Keeps the point count within the uint16_t that draw passes to the buffer; the highest index is
// then 65534.
constexpr int32_t kMostPoints = 65535;

float distanceBetween(const float a[3], const float b[3])
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

}  // namespace

FlagCloth::FlagCloth() : m_mesh(std::make_unique<f::Mesh>(kVertexFormat)) {}

FlagCloth::~FlagCloth() { release(); }

void FlagCloth::build(const Parameters& parameters)
{
    // This also drops the texture, so setTexture has to come after build.
    release();
    const int32_t columns = parameters.columns;
    const int32_t rows = parameters.rows;
    // A grid without a cell, or one whose points 16-bit indices cannot
    // reach, is no cloth.
    if (columns < 1 || rows < 1 || (columns + 1) * (rows + 1) > kMostPoints || !(parameters.width > 0.0f) ||
        !(parameters.height > 0.0f)) {
        // The release above has already emptied the cloth, so a refused grid leaves nothing to
        // step or draw.
        return;
    }
    // Set before the loops below, because pointIndex takes its row stride from m_columns.
    m_columns = columns;
    m_rows = rows;
    m_width = parameters.width;
    m_height = parameters.height;
    std::copy(parameters.offset, parameters.offset + 3, m_offset);
    m_pins.clear();
    if (parameters.pinWholeTop) {
        // The two corners are left out because pin places them itself: 10 columns give pins 1 to
        // 9.
        for (int32_t j = 1; j < columns; ++j) {
            m_pins.push_back(j);
        }
    } else {
        for (int32_t j : parameters.pins) {
            // A column outside the row would make pin write to another row's point or past the
            // array.
            if (j >= 0 && j <= columns) {
                m_pins.push_back(j);
            }
        }
    }
    const float w = m_width / static_cast<float>(columns);
    const float h = m_height / static_cast<float>(rows);
    m_points.resize(static_cast<size_t>((columns + 1) * (rows + 1)));
    for (int32_t i = 0; i <= rows; ++i) {
        for (int32_t j = 0; j <= columns; ++j) {
            Banner::Point& p = m_points[static_cast<size_t>(pointIndex(i, j))];
            const float rest[3] = {w * static_cast<float>(j), h * static_cast<float>(i), 0.0f};
            for (int k = 0; k < 3; ++k) {
                // Equal current and previous positions mean the cloth starts with no velocity.
                p.position[k] = p.previous[k] = p.rest[k] = rest[k];
                p.acceleration[k] = 0.0f;
            }
            p.mass = Mass;
            p.inverseMass = 1.0f / Mass;
        }
    }
    // The rest length is the distance in the flat layout, so the built cloth starts with no
    // constraint stretched.
    const auto join = [this](int32_t a, int32_t b) {
        const float length = distanceBetween(m_points[static_cast<size_t>(a)].position,
                                             m_points[static_cast<size_t>(b)].position);
        m_constraints.push_back({a, b, length});
    };
    // Each cell joins its lower left point upwards and to the right, which misses the last column
    // and the top row; the two loops after this add them. A 10 by 7 grid gets 140 + 7 + 10 = 157
    // constraints. There are no diagonals, so nothing resists shear directly.
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            join(pointIndex(i, j), pointIndex(i + 1, j));
            join(pointIndex(i, j), pointIndex(i, j + 1));
        }
    }
    for (int32_t i = 0; i < rows; ++i) {
        join(pointIndex(i, columns), pointIndex(i + 1, columns));
    }
    for (int32_t j = 0; j < columns; ++j) {
        join(pointIndex(rows, j), pointIndex(rows, j + 1));
    }
    m_vertices.resize(m_points.size());
    for (size_t n = 0; n < m_points.size(); ++n) {
        Vertex& v = m_vertices[n];
        v.x = m_points[n].position[0];
        v.y = m_points[n].position[1];
        v.z = m_points[n].position[2];
        // Taken from the flat layout before the offset is added, so u and v run from 0 to 1 from
        // the bottom left corner.
        v.u = v.x / m_width;
        v.v = v.y / m_height;
        v.nx = v.ny = 0.0f;
        v.nz = 1.0f;
    }
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            const int32_t a = pointIndex(i, j);
            const int32_t b = a + columns + 1;
            // b is the point above a. Both triangles wind the same way, giving normals along +z on
            // the flat cloth, as refreshVertices computes them.
            for (int32_t index : {a, a + 1, b, b, a + 1, b + 1}) {
                m_indices.push_back(static_cast<uint16_t>(index));
            }
        }
    }
    // The offset goes into the current and previous positions alike, so it adds no velocity. The
    // rest places stay without it: pin leaves the top where it was built only when the anchor
    // equals the offset.
    for (Banner::Point& p : m_points) {
        for (int k = 0; k < 3; ++k) {
            p.position[k] += m_offset[k];
            p.previous[k] += m_offset[k];
        }
    }
    m_cellWidth = w;
}

void FlagCloth::update(const float anchor[3], float dt)
{
    if (m_points.empty()) {
        return;
    }
    // The vertices are taken before the step, so they show the cloth as the last update left it,
    // pins applied. Refreshing between step and pin would show the top edge pulled off its anchor.
    refreshVertices();
    step(dt);
    pin(anchor);
}

void FlagCloth::refreshVertices()
{
    for (size_t n = 0; n < m_points.size(); ++n) {
        Vertex& v = m_vertices[n];
        v.x = m_points[n].position[0];
        v.y = m_points[n].position[1];
        v.z = m_points[n].position[2];
        v.nx = v.ny = v.nz = 0.0f;
    }
    for (size_t t = 0; t + 2 < m_indices.size(); t += 3) {
        Vertex& a = m_vertices[m_indices[t]];
        Vertex& b = m_vertices[m_indices[t + 1]];
        Vertex& c = m_vertices[m_indices[t + 2]];
        const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const float e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        // The cross product is not normalised, so a larger triangle weighs more in the normals of
        // the points it shares.
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        for (Vertex* v : {&a, &b, &c}) {
            v->nx += n[0];
            v->ny += n[1];
            v->nz += n[2];
        }
    }
    for (Vertex& v : m_vertices) {
        const float lengthSquared = v.nx * v.nx + v.ny * v.ny + v.nz * v.nz;
        // A sum this close to zero has no usable direction and is left as it is, which avoids a
        // division by zero.
        if (lengthSquared >= 1e-6f) {
            const float inverse = 1.0f / std::sqrt(lengthSquared);
            v.nx *= inverse;
            v.ny *= inverse;
            v.nz *= inverse;
        }
    }
}

// Velocity is not stored: it is the last move, position minus previous, carried on at 0.94 of its
// size. That move is not scaled by dt, so a changing dt changes the motion.
void FlagCloth::step(float dt)
{
    const float dt2 = dt * dt;
    for (Banner::Point& p : m_points) {
        // Gravity acts as a force here: -20 with a mass of 0.1 accelerates by -200, about -0.056
        // units in a step of 1/60 s.
        p.acceleration[1] += Gravity * p.inverseMass;
        for (int k = 0; k < 3; ++k) {
            const float current = p.position[k];
            p.position[k] = current + (current - p.previous[k]) * Damping + p.acceleration[k] * dt2;
            p.previous[k] = current;
            // Cleared once used, or gravity would add up from step to step.
            p.acceleration[k] = 0.0f;
        }
    }
    // Constraints are solved in list order and later ones see the moves of earlier ones, so
    // reordering the list changes the motion. Pinned points are moved like the others; pin puts
    // them back afterwards.
    for (const Banner::Constraint& c : m_constraints) {
        Banner::Point& a = m_points[static_cast<size_t>(c.a)];
        Banner::Point& b = m_points[static_cast<size_t>(c.b)];
        const float distance = distanceBetween(a.position, b.position);
        if (distance <= 0.0f) {
            continue;
        }
        // Half the error for each end. With rest length 1.05 and distance 1.26 the share is 0.083,
        // so both ends move 0.105 and the distance is 1.05 again. A pair that is too close gets a
        // negative share and is pushed apart.
        const float share = (1.0f - c.restLength / distance) * 0.5f;
        for (int k = 0; k < 3; ++k) {
            const float move = (b.position[k] - a.position[k]) * share;
            a.position[k] += move;
            b.position[k] -= move;
        }
    }
}

void FlagCloth::pin(const float anchor[3])
{
    // Every pinned top-row point at the anchor plus its own rest place: its
    // constraints hold it there at rest, so the pins never fight them.
    const auto pinAt = [&](Banner::Point& p, bool whole) {
        // Corners are fixed in all three axes and lose their velocity. The pins between them keep
        // their own depth, so the top edge can still swing in z.
        for (int k = 0; k < (whole ? 3 : 2); ++k) {
            p.position[k] = anchor[k] + p.rest[k];
            if (whole) {
                p.previous[k] = p.position[k];
            }
        }
    };
    pinAt(m_points[static_cast<size_t>(pointIndex(m_rows, 0))], true);
    pinAt(m_points[static_cast<size_t>(pointIndex(m_rows, m_columns))], true);
    for (int32_t column : m_pins) {
        pinAt(m_points[static_cast<size_t>(pointIndex(m_rows, column))], false);
    }
}

FlagCloth::Viewport FlagCloth::computeViewport(const f::UINode& node, const f::Matrix4& matrix)
{
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    const float uiScale = screen.uiScale > 0.0f ? screen.uiScale : 1.0f;
    // The length of the matrix's first axis, so a rotation does not change it. It scales the
    // height too, which assumes a uniform scale.
    const float drawScale = std::sqrt(matrix.m[0] * matrix.m[0] + matrix.m[1] * matrix.m[1]);
    Viewport v;
    v.width = node.w * drawScale / uiScale;
    v.height = node.h * drawScale / uiScale;
    // The translation is the node's centre. A 200 by 100 node at (400, 300) with draw scale 1 and
    // uiScale 2 gives 100 by 50 at left 150, top 125.
    v.left = matrix.m[12] / uiScale - v.width * 0.5f;
    v.top = matrix.m[13] / uiScale - v.height * 0.5f;
    v.aspect = v.height > 0.0f ? v.width / v.height : 1.0f;
    return v;
}

void FlagCloth::orbitEye(const float target[3], float angle, float distance, float height, float eye[3])
{
    // Angle 0, in radians, puts the eye on the +z side, which the flat cloth's normals face.
    eye[0] = target[0] + std::sin(angle) * distance;
    eye[1] = target[1] + height;
    eye[2] = target[2] + std::cos(angle) * distance;
}

void FlagCloth::beginRender(const Viewport& viewport, const float eye[3], const float target[3])
{
    f::GfxStateImpl& state = renderState();
    state.clearDepth();
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    // Overwrites the shared camera, and endRender does not restore it: a caller that needs the old
    // one must save it, as renderInView does.
    f::g_camera.projection =
        f::perspectiveMatrix(screen.fovDegrees, viewport.aspect, screen.nearDistance, screen.farDistance);
    f::g_camera.view = f::lookAtMatrix(f::Vector3{eye[0], eye[1], eye[2]}, f::Vector3{target[0], target[1], target[2]},
                                       f::Vector3{0.0f, 1.0f, 0.0f});
    state.setViewport(static_cast<int32_t>(viewport.left), static_cast<int32_t>(viewport.top),
                      static_cast<int32_t>(viewport.width), static_cast<int32_t>(viewport.height));
    state.setCullMode(1);
    state.setDepthTest(1, true);
}

void FlagCloth::endRender()
{
    f::GfxStateImpl& state = renderState();
    state.resetViewport();
    // draw leaves back-face drawing set, so culling has to be reset before 2-D drawing goes on.
    state.setCullMode(0);
    state.setDepthTest(0, false);
    f::ShaderTable::release();
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
}

void FlagCloth::renderInView(const Viewport& viewport, float distance)
{
    const float target[3] = {0.0f, 0.0f, 0.0f};
    float eye[3];
    orbitEye(target, 0.0f, distance, 0.0f, eye);
    // The widget's view is its own: the camera of the frame around it stays.
    const f::Camera camera = f::g_camera;
    beginRender(viewport, eye, target);
    draw();
    endRender();
    f::g_camera = camera;
}

void FlagCloth::draw()
{
    if (m_texture == nullptr || m_vertices.empty() || m_mesh == nullptr || m_mesh->buffer.hardware == nullptr) {
        return;
    }
    f::MeshBuffer& buffer = m_mesh->buffer;
    // Indices change only with a build, so they are copied just when the arrays are allocated; the
    // vertices are copied on each draw.
    if (buffer.vertexCount != m_vertices.size() || buffer.indexCount != m_indices.size() ||
        buffer.vertices == nullptr) {
        buffer.allocate(static_cast<uint16_t>(m_vertices.size()), static_cast<uint16_t>(m_indices.size()));
        std::copy(m_indices.begin(), m_indices.end(), buffer.indices);
    }
    // Copied byte for byte, so a change to Vertex's fields has to go with the mesh's vertex
    // format.
    std::copy_n(reinterpret_cast<const uint8_t*>(m_vertices.data()), m_vertices.size() * sizeof(Vertex),
                buffer.vertices);
    buffer.upload(false);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    f::ShaderI* shader = bindShaderWithColor(kLitTextureSlot, white);
    if (shader != nullptr) {
        // Lit straight from the viewer's side, no ambient term.
        if (shader->hasUniform(f::kUniformColor2)) shader->setVec4(f::kUniformColor2, 0.0f, 0.0f, 0.0f, 0.0f);
        if (shader->hasUniform(f::kUniformLight)) shader->setVec4(f::kUniformLight, 0.0f, 0.0f, 1.0f, 0.0f);
    }
    m_texture->bindAsTexture(0);
    // The points already hold their final place, so the model matrix is the identity.
    const f::Matrix4 mvp = computeModelViewProjection(f::Matrix4::identity());
    f::GfxStateImpl& state = renderState();
    state.setCullMode(1);
    drawMeshLit(m_mesh.get(), nullptr, mvp, f::Matrix4::identity(), nullptr);
    // The back, lit half as strongly from the other side.
    f::Matrix4 back = f::Matrix4::identity();
    for (int k = 0; k < 3; ++k) {
        // k * 5 walks the diagonal. A normal (0, 0, -1), on cloth seen from behind, becomes (0, 0,
        // 0.5) and so faces the light.
        back.m[k * 5] = -0.5f;
    }
    state.setCullMode(2);
    drawMeshLit(m_mesh.get(), nullptr, mvp, back, nullptr);
    ++m_draws;
}

// The mesh object stays for the next build and only its arrays go. The texture is not owned, so
// its pointer is just dropped.
void FlagCloth::release()
{
    if (m_mesh != nullptr) {
        m_mesh->buffer.freeArrays();
    }
    m_texture = nullptr;
    m_points.clear();
    m_constraints.clear();
    m_vertices.clear();
    m_indices.clear();
    m_columns = 0;
    m_rows = 0;
}

}  // namespace kv
