/*
 * Turns trail points into textured ribbons on the CPU and draws them from client memory. The slots
 * are one global array shared by the static methods: adding a trail fills the next slot, and
 * rendering draws the filled ones and empties the list, so a frame's trails must be added before
 * its render call. create() supplies the meshes to draw with; without a platform the ribbons are
 * still built but not drawn.
 */
#include "visual/render/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "visual/render/RenderHooks.h"

namespace kv {

namespace {

struct TrailSlot {
    TrailVertex vertices[TrailRenderer::kMaxVertices];
    uint16_t indices[TrailRenderer::kMaxIndices];
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    f::MeshDataHW* mesh = nullptr;
};

TrailSlot g_trailSlots[TrailRenderer::kSlots];
int32_t g_trailSlotsUsed = 0;
f::Texture* g_trailTexture = nullptr;

}  // namespace

// Each point gives one section of two quads side by side, so the arrays need room for 8 vertices
// and 12 indices a point. Below two points only the index count is written, as 0.
int32_t buildTrailRibbon(const TrailPoint* points, int32_t count, float uOffset, float vBase, float width,
                         TrailVertex* vertices, uint16_t* indices, int32_t& indexCount) {
    const int32_t n = std::min<int32_t>(count, TrailRenderer::kMaxPoints);
    indexCount = 0;
    if (n < 2) return 0;
    const float h = width * 0.5f;
    // The sideways offset is the direction turned a quarter: (0, 1) gives (1, 0). With width 2 and
    // a point width of 0.5 that is 0.5 to each side. A direction too short to normalise is used as
    // it is, which avoids a division by zero.
    auto offsetOf = [&](const TrailPoint& p, float out[2]) {
        float px = p.direction[1], py = -p.direction[0];
        const float l2 = px * px + py * py;
        if (l2 >= 1e-6f) {
            const float l = std::sqrt(l2);
            px /= l;
            py /= l;
        }
        out[0] = px * p.width * h;
        out[1] = py * p.width * h;
    };
    float u = -uOffset;
    int32_t v = 0;
    for (int32_t s = 0; s < n; ++s) {
        const TrailPoint& P = points[s];
        // The last point is its own successor, so its section has no area but still takes its 8
        // vertices and 12 indices.
        const TrailPoint& Q = points[std::min(s + 1, n - 1)];
        float p[2], q[2];
        offsetOf(P, p);
        offsetOf(Q, q);
        const float a = u;
        const float b = u + P.uLength;
        u = b;
        struct Corner {
            const TrailPoint* point;
            float side;
            const float* off;
            float u, v;
        };
        // The two quads meet on the centre line, each covering an eighth of the texture's height.
        const Corner corners[8] = {{&P, 0, p, a, vBase + 0.125f},  {&P, 1, p, a, vBase + 0.25f},
                                   {&Q, 1, q, b, vBase + 0.25f},   {&Q, 0, q, b, vBase + 0.125f},
                                   {&P, -1, p, a, vBase},          {&P, 0, p, a, vBase + 0.125f},
                                   {&Q, 0, q, b, vBase + 0.125f},  {&Q, -1, q, b, vBase}};
        const int32_t first = v;
        for (const Corner& c : corners) {
            TrailVertex& out = vertices[v++];
            out.x = c.point->position[0] + c.side * c.off[0];
            out.y = c.point->position[1] + c.side * c.off[1];
            out.z = c.point->position[2];
            out.u = c.u;
            out.v = c.v;
            out.rgba[0] = out.rgba[1] = out.rgba[2] = out.rgba[3] = 255;
        }
        // Two triangles for each quad, counted from the section's first vertex: the third section
        // starts at 16. The highest index is 127, well inside 16 bits.
        const uint16_t quad[12] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};
        for (uint16_t k : quad) indices[indexCount++] = static_cast<uint16_t>(first + k);
    }
    return v;
}

void TrailRenderer::create() {
    destroy();
    if (f::GfxPlatform* platform = f::GfxPlatform::current())
        for (TrailSlot& slot : g_trailSlots) slot.mesh = platform->createMeshData(24, f::kVertexPTC);
    g_trailTexture = f::GfxCache::acquireTexture("/gfx/fx/trail.png", 2, false, true);
}

void TrailRenderer::destroy() {
    for (TrailSlot& slot : g_trailSlots) {
        if (slot.mesh)
            if (f::GfxPlatform* platform = f::GfxPlatform::current()) platform->releaseMesh(slot.mesh);
        // releaseMesh() is given the object, so it has to come before the delete.
        delete slot.mesh;
        slot.mesh = nullptr;
    }
    if (g_trailTexture) f::GfxCache::releaseTexture(g_trailTexture);
    g_trailTexture = nullptr;
    reset();
}

void TrailRenderer::reset() { g_trailSlotsUsed = 0; }

bool TrailRenderer::add(GameObject*, const TrailPoint* points, int32_t count, float uOffset, float vBase, float width) {
    // Bad input is turned away before a slot is taken, so every used slot holds a ribbon.
    if (g_trailSlotsUsed >= kSlots || count < 2 || !points) return false;
    TrailSlot& slot = g_trailSlots[g_trailSlotsUsed++];
    slot.vertexCount = buildTrailRibbon(points, count, uOffset, vBase, width, slot.vertices, slot.indices, slot.indexCount);
    return true;
}

void TrailRenderer::render() {
    if (g_trailSlotsUsed == 0) return;
    f::GfxStateImpl& state = renderState();
    state.setBlendMode(3);
    state.setDepthTest(1, false);
    f::ShaderI* shader = renderShaders().use(5);
    // The vertices are already in world space, so there is no model matrix; the view is the one
    // the passes before left set.
    const f::Matrix4 viewProjection = f::g_camera.projection * f::g_camera.view;
    shader->setMatrix4(f::kUniformMvp, viewProjection.m);
    if (g_trailTexture) f::GfxCache::bindTexture(g_trailTexture, 0);
    f::GfxPlatform* platform = f::GfxPlatform::current();
    for (int32_t s = 0; s < g_trailSlotsUsed; ++s) {
        TrailSlot& slot = g_trailSlots[s];
        if (!platform || !slot.mesh) continue;
        platform->drawTrianglesClient(slot.mesh, slot.vertices, slot.vertexCount, slot.indices, slot.indexCount);
        ++renderCounters().drawCalls;
        renderCounters().triangles += slot.indexCount / 3;
        noteDrawEntry(DRAW_TRAILS);
    }
    renderShaders().release();
    // Only the number of used slots is cleared: the vertices stay readable until a slot is filled
    // again.
    g_trailSlotsUsed = 0;
}

int32_t TrailRenderer::slotsUsed() { return g_trailSlotsUsed; }
int32_t TrailRenderer::vertexCount(int slot) { return slot >= 0 && slot < kSlots ? g_trailSlots[slot].vertexCount : 0; }
int32_t TrailRenderer::indexCount(int slot) { return slot >= 0 && slot < kSlots ? g_trailSlots[slot].indexCount : 0; }
const TrailVertex* TrailRenderer::vertices(int slot) { return g_trailSlots[slot].vertices; }
const uint16_t* TrailRenderer::indices(int slot) { return g_trailSlots[slot].indices; }

}  // namespace kv
