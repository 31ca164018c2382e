/*
 * Holds what the world render can have swapped or measured: the shader table, the render state,
 * the optional pass hooks and the counts of what was drawn. It is all file-level state behind
 * plain accessors, without locking. Null is a normal value for a hook and means that pass is not
 * installed, while the shader table falls back to the engine's, so a caller can use it without a
 * check.
 */
#include "visual/render/RenderHooks.h"

#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/ShaderTable.h"

namespace kv {

namespace {

class EngineRenderShaders final : public RenderShaderTable {
public:
    f::ShaderI* use(int32_t slot) override { return f::ShaderTable::use(slot); }
    // A negative id means no shader is bound, so it gives null instead of a table lookup.
    f::ShaderI* current() override {
        const int32_t id = f::ShaderTable::currentId();
        return id >= 0 ? f::ShaderTable::get(id) : nullptr;
    }
    void release() override { f::ShaderTable::release(); }
};

// Stands in while no render state exists (a headless world).
class IdleRenderState final : public f::GfxStateImpl {
public:
    void setBlendMode(int32_t) override {}
    void setCullMode(int32_t) override {}
    void setDepthTest(int32_t, bool) override {}
    void setDepthWrite(bool) override {}
    bool setScissor(int32_t, int32_t, int32_t, int32_t) override { return false; }
    void setScissorPixels(int32_t, int32_t, int32_t, int32_t) override {}
    void disableScissor() override {}
    void setViewport(int32_t, int32_t, int32_t, int32_t) override {}
    void resetViewport() override {}
    void setClearColor(const float*) override {}
    void clear() override {}
    void clearDepth() override {}
    void setLineWidth(float) override {}
    Rect getScissorRect() const override { return Rect{}; }
};

EngineRenderShaders g_engineRenderShaders;
IdleRenderState g_idleRenderState;
RenderShaderTable* g_renderShaders = &g_engineRenderShaders;
RenderCounters g_renderCounters;
ShadowPassHook g_shadowPassHook = nullptr;
OverlayPassHook g_overlayPassHook = nullptr;
SoftBodyDrawHook g_softBodyDrawHook = nullptr;

}  // namespace

RenderShaderTable& renderShaders() { return *g_renderShaders; }

void setRenderShaderTable(RenderShaderTable* table) {
    g_renderShaders = table ? table : &g_engineRenderShaders;
}

// Looked up at each call, so the engine's state is used as soon as it exists; a reference kept
// from before then still points at the idle one.
f::GfxStateImpl& renderState() { return f::g_gfxState ? *f::g_gfxState : g_idleRenderState; }

RenderCounters& renderCounters() { return g_renderCounters; }

namespace {
int64_t g_drawEntries[DRAW_ENTRY_COUNT] = {};
}  // namespace

// The entry is used as the array index as it is, so it must be below DRAW_ENTRY_COUNT.
void noteDrawEntry(DrawEntry entry) { ++g_drawEntries[entry]; }
int64_t drawEntryCount(DrawEntry entry) { return g_drawEntries[entry]; }
void resetDrawEntries() {
    for (int64_t& count : g_drawEntries) count = 0;
}

// Nothing is drawn or counted for a null mesh or a count below one. Otherwise 36 indices add one
// draw call and 12 triangles.
void renderDrawMesh(f::Mesh* mesh, int32_t indexCount) {
    if (!mesh || indexCount <= 0) return;
    ++g_renderCounters.drawCalls;
    g_renderCounters.triangles += indexCount / 3;
    f::drawMesh(mesh, indexCount);
}

void setShadowPassHook(ShadowPassHook hook) { g_shadowPassHook = hook; }
ShadowPassHook shadowPassHook() { return g_shadowPassHook; }
void setOverlayPassHook(OverlayPassHook hook) { g_overlayPassHook = hook; }
OverlayPassHook overlayPassHook() { return g_overlayPassHook; }
void setSoftBodyDrawHook(SoftBodyDrawHook hook) { g_softBodyDrawHook = hook; }
SoftBodyDrawHook softBodyDrawHook() { return g_softBodyDrawHook; }

}  // namespace kv
