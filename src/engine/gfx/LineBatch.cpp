/*
 * Draws coloured line segments along two separate paths that share one process-wide state. For the
 * batch, reserve empties it and makes room, addLine writes vertex pairs into the batch mesh's
 * client arrays, and flush hands them to the platform in one call. For single lines, drawLine
 * passes the endpoints as uniforms and draws a fixed two-vertex mesh, reusing the shader that
 * begin bound. Both meshes come from init, and without them addLine and drawLine do nothing.
 */
#include "engine/gfx/LineBatch.h"

#include <algorithm>
#include <cstring>

#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFactory.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"

namespace f {

namespace {

// Written straight into the batch mesh's vertex bytes, so its layout must match kVertexPC: 12
// bytes of position, then 4 of colour.
struct LineVertex {
    float x, y, z;
    uint8_t color[4];
};
static_assert(sizeof(LineVertex) == 16, "line vertices are 16 bytes");

struct LineBatchState {
    Mesh* single = nullptr;
    Mesh* batch = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    ShaderI* shader = nullptr;
    Matrix4 matrix2d;
};
LineBatchState g_lines;

// Clamps first, since converting an out-of-range float to a byte is undefined, then rounds to
// nearest: 0.5 gives 128.
uint8_t lineByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

void LineBatch::init() {
    if (g_lines.single) return;
    g_lines.single = createLineMesh();
    g_lines.batch = new Mesh(kVertexPC);
    g_lines.count = g_lines.capacity = 0;
}

void LineBatch::shutdown() {
    // Deleting a mesh releases its arrays and hardware data. Resetting the state afterwards clears
    // the pointers, so init can run again.
    delete g_lines.single;
    delete g_lines.batch;
    g_lines = LineBatchState{};
}

void LineBatch::reserve(int32_t capacity, float lineWidth) {
    if (g_gfxState) g_gfxState->setLineWidth(lineWidth);
    g_lines.count = 0;
    if (!g_lines.batch || capacity <= g_lines.capacity) return;
    // 2 x capacity vertices and indices in 16-bit counts.
    capacity = std::min(capacity, 65535 / 2);
    // This also deletes the hardware data, from which allocate takes the vertex size, so a new one
    // must be set before allocating. The cap of 32767 segments gives 65534 vertices, which still
    // fits 16 bits.
    g_lines.batch->buffer.release();
    g_lines.batch->buffer.hardware = GfxPlatform::current()
                                         ? GfxPlatform::current()->createMeshData(16, kVertexPC)
                                         : new MeshDataHW(16, kVertexPC);
    g_lines.batch->buffer.allocate(uint16_t(capacity * 2), uint16_t(capacity * 2));
    g_lines.capacity = capacity;
}

void LineBatch::addLine(const Vector3& from, const Vector3& to, const Color& color) {
    if (g_lines.count >= g_lines.capacity || !g_lines.batch) return;
    // Segment n owns vertices 2n and 2n + 1, so segment 3 writes vertices 6 and 7.
    auto* v = reinterpret_cast<LineVertex*>(g_lines.batch->buffer.vertices) + 2 * g_lines.count;
    const uint8_t rgba[4] = {lineByte(color.r), lineByte(color.g), lineByte(color.b), lineByte(color.a)};
    v[0] = {from.x, from.y, from.z, {}};
    v[1] = {to.x, to.y, to.z, {}};
    std::memcpy(v[0].color, rgba, 4);
    std::memcpy(v[1].color, rgba, 4);
    uint16_t* indices = g_lines.batch->buffer.indices + 2 * g_lines.count;
    indices[0] = uint16_t(2 * g_lines.count);
    indices[1] = uint16_t(2 * g_lines.count + 1);
    ++g_lines.count;
}

// Leaves the count alone, so the same batch can be drawn again until reserve empties it.
void LineBatch::flush(bool worldSpace, float uiScale) {
    ShaderI* shader = ShaderTable::use(10);
    if (worldSpace) {
        const Matrix4 mvp = g_camera.projection * g_camera.view;
        shader->setMatrix4(kUniformMvp, mvp.m);
    } else {
        // A far plane of 0 would divide by zero.
        const float farPlane = g_screenMetrics.farDistance > 0 ? g_screenMetrics.farDistance : 1000.0f;
        // The half-pixel shift puts whole coordinates on pixel centres: a width of 800 at scale 1
        // spans -0.5 to 799.5.
        g_lines.matrix2d = orthographicMatrix(-0.5f, g_screenMetrics.pixelWidthF * uiScale - 0.5f,
                                              g_screenMetrics.pixelHeightF * uiScale - 0.5f, -0.5f, 0, farPlane);
        shader->setMatrix4(kUniformMvp, g_lines.matrix2d.m);
    }
    GfxPlatform* platform = GfxPlatform::current();
    if (g_lines.count >= 1 && platform)
        platform->drawLineArray(g_lines.batch->buffer.hardware, g_lines.batch->buffer.vertices, 2 * g_lines.count);
    ShaderTable::release();
}

int32_t LineBatch::count() { return g_lines.count; }
int32_t LineBatch::capacity() { return g_lines.capacity; }

void LineBatch::begin(float lineWidth) {
    if (g_gfxState) g_gfxState->setLineWidth(lineWidth);
    g_lines.shader = ShaderTable::use(9);
}

void LineBatch::end() {
    ShaderTable::release();
    g_lines.shader = nullptr;
}

void LineBatch::drawLine(const Vector3& from, const Vector3& to, const Color& color, const Matrix4* model) {
    GfxPlatform* platform = GfxPlatform::current();
    if (!g_lines.single || !platform) return;
    ShaderI* shader = g_lines.shader ? g_lines.shader : ShaderTable::use(9);
    Matrix4 mvp = g_camera.projection * g_camera.view;
    // The model matrix goes on the right, so it moves the endpoints before the camera does.
    if (model) mvp = mvp * *model;
    const float ends[6] = {from.x, from.y, from.z, to.x, to.y, to.z};
    shader->setVec3Array(kUniformRect, ends, 2);
    shader->setVec4(kUniformColor, color.r, color.g, color.b, color.a);
    shader->setMatrix4(kUniformMvp, mvp.m);
    MeshDataHW* hw = g_lines.single->buffer.hardware;
    platform->bindMesh(hw);
    platform->drawLines(hw, 2);
    platform->unbindMesh(hw);
}

}  // namespace f
