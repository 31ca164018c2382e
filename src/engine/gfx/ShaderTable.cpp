/*
 * Keeps one shader per slot, either built or parked until it is needed, and tracks which one is
 * bound. set() builds through the current platform and defer() parks; use(), get() and
 * buildPending() turn a parked shader into a built one through buildIfPending(), which itself
 * calls set(). The table, the current id and the pipeline state are globals without a lock, so
 * calls must not overlap between threads.
 */
#include "engine/gfx/ShaderTable.h"

#include "engine/gfx/EngineShaders.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxReport.h"

#include <cstddef>
#include <vector>

namespace f {

namespace {
ShaderI* g_shaderSlots[ShaderTable::kSlotCount] = {};
// -1 while no shader counts as bound; otherwise the slot use() last bound.
int32_t g_currentShader = -1;
// kDirty makes the next use() of the current shader bind it again.
int32_t g_pipelineState = ShaderTable::kReleased;
// What use() hands out for a slot without a shader: draws nothing, and
// uniform setters on it do nothing.
ShaderI_Dummy g_standInShader;

// A shader waiting to be built, with what building it needs.
struct PendingShader {
    ShaderI* shader = nullptr;
    const char* fragmentPrefix = nullptr;
    const char* vertexPrefix = nullptr;
    ShaderTable::BuildObserver observer = nullptr;
};
PendingShader g_pending[ShaderTable::kSlotCount] = {};
// Deferred slots in the order they were deferred (built ones stay listed).
std::vector<int32_t> g_pendingOrder;

// The slot number stays in g_pendingOrder; buildPending() passes over entries that have nothing
// parked.
void dropPending(int32_t slot) {
    delete g_pending[slot].shader;
    g_pending[slot] = PendingShader();
}

void dropAllPending() {
    for (int32_t slot = 0; slot < ShaderTable::kSlotCount; ++slot) dropPending(slot);
    g_pendingOrder.clear();
}

// Resetting the current id matters: a new shader in the same slot would otherwise be taken by
// use() as already bound.
void clearAllSlots() {
    for (ShaderI*& slot : g_shaderSlots) {
        delete slot;
        slot = nullptr;
    }
    dropAllPending();
    g_currentShader = -1;
}

void buildIfPending(int32_t slot) {
    if (slot < 0 || slot >= ShaderTable::kSlotCount || !g_pending[slot].shader) return;
    // The entry is copied and emptied before set() runs, because set() drops whatever is parked in
    // the slot and would delete the very shader it is given.
    const PendingShader pending = g_pending[slot];
    g_pending[slot] = PendingShader();
    ShaderTable::set(slot, pending.shader, pending.fragmentPrefix, pending.vertexPrefix);
    if (pending.observer) pending.observer(slot, g_shaderSlots[slot] != nullptr);
}
}  // namespace

void ShaderTable::createEngineShaders() {
    GfxPlatform* platform = GfxPlatform::current();
    if (!platform) return;
    platform->beginShaderCreation();
    // A second call must not leak the first set.
    clearAllSlots();
    // This system has only the OpenGL ES set; under any other platform the
    // platform's createShaderProgram hands back its own stand-ins.
    for (int32_t slot = 0; slot < kEngineShaderCount; ++slot) set(slot, createEngineShader(slot), nullptr, nullptr);
}

void ShaderTable::deferEngineShaders() {
    GfxPlatform* platform = GfxPlatform::current();
    if (!platform) return;
    platform->beginShaderCreation();
    clearAllSlots();
    for (int32_t slot = 0; slot < kEngineShaderCount; ++slot) defer(slot, createEngineShader(slot), nullptr, nullptr, nullptr);
}

void ShaderTable::defer(int32_t slot, ShaderI* shader, const char* fragmentPrefix, const char* vertexPrefix,
                        BuildObserver observer) {
    // Ownership is taken even on refusal, so the caller must not touch the shader afterwards. A
    // null shader leaves the slot as it was, whereas set() with null empties it.
    if (slot < 0 || slot >= kSlotCount || !GfxPlatform::current() || !shader) {
        delete shader;
        return;
    }
    // The slot's old shader, built or not, goes now: the slot is the new one's.
    set(slot, nullptr, nullptr, nullptr);
    g_pending[slot] = PendingShader{shader, fragmentPrefix, vertexPrefix, observer};
    // A slot deferred twice is listed twice; the first mention builds the newer shader and the
    // second finds nothing parked.
    g_pendingOrder.push_back(slot);
}

// Only real builds use up `count`. With slots 3, 5, 8 listed, 5 already built by use() and a count
// of 2, it builds 3, passes over 5, builds 8, then erases all three entries.
int32_t ShaderTable::buildPending(int32_t count) {
    size_t next = 0;
    for (; next < g_pendingOrder.size() && count > 0; ++next) {
        const int32_t slot = g_pendingOrder[next];
        if (!g_pending[slot].shader) continue;
        buildIfPending(slot);
        --count;
    }
    g_pendingOrder.erase(g_pendingOrder.begin(), g_pendingOrder.begin() + static_cast<std::ptrdiff_t>(next));
    return pendingCount();
}

int32_t ShaderTable::pendingCount() {
    int32_t count = 0;
    // Counts parked shaders rather than g_pendingOrder, which may still list built or repeated
    // slots.
    for (const PendingShader& pending : g_pending) count += pending.shader ? 1 : 0;
    return count;
}

void ShaderTable::set(int32_t slot, ShaderI* shader, const char* fragmentPrefix, const char* vertexPrefix) {
    GfxPlatform* platform = GfxPlatform::current();
    if (slot < 0 || slot >= kSlotCount) {
        delete shader;
        return;
    }
    // A shader still waiting for the slot is replaced as a built one is.
    dropPending(slot);
    // Without a platform the parked shader is already gone, but a built one stays in its slot.
    if (!platform) {
        delete shader;
        return;
    }
    if (g_shaderSlots[slot]) {
        // Forgetting the current id forces use() to bind the replacement.
        if (g_currentShader == slot) g_currentShader = -1;
        delete g_shaderSlots[slot];
        g_shaderSlots[slot] = nullptr;
    }
    g_shaderSlots[slot] = shader ? platform->createShaderProgram(shader, fragmentPrefix, vertexPrefix) : nullptr;
}

ShaderI* ShaderTable::use(int32_t id) {
    buildIfPending(id);
    ShaderI* shader = id >= 0 && id < kSlotCount ? g_shaderSlots[id] : nullptr;
    if (!shader) {
        reportGfxOnce("shader-empty-slot", "a shader slot without a shader was used: nothing is drawn with it");
        if (g_currentShader != -1 && g_shaderSlots[g_currentShader]) g_shaderSlots[g_currentShader]->unbind();
        g_currentShader = -1;
        g_pipelineState = kInUse;
        return &g_standInShader;
    }
    if (id == g_currentShader) {
        // Samplers are not set again here: GL keeps uniform values with the program, so those from
        // the switch still hold.
        if (g_pipelineState == kDirty) shader->bind();
    } else {
        if (g_currentShader != -1 && g_shaderSlots[g_currentShader]) g_shaderSlots[g_currentShader]->unbind();
        g_currentShader = id;
        shader->bind();
        // Has to follow bind(), as the values go to the program in use.
        if (shader->hasUniform(kUniformSampler0)) shader->setInt(kUniformSampler0, 0);
        if (shader->hasUniform(kUniformSampler1)) shader->setInt(kUniformSampler1, 1);
    }
    g_pipelineState = kInUse;
    return shader;
}

// The shader stays bound and current, so a following use() of the same id needs no bind.
void ShaderTable::release() { g_pipelineState = kReleased; }

void ShaderTable::unbind() {
    if (g_currentShader != -1) {
        if (g_shaderSlots[g_currentShader]) g_shaderSlots[g_currentShader]->unbind();
        g_currentShader = -1;
    }
    g_pipelineState = kReleased;
}

// The current shader is unbound while it still exists, then built and parked shaders are deleted,
// and the platform is told once the table is empty.
void ShaderTable::deleteAll() {
    if (g_currentShader != -1) {
        if (g_shaderSlots[g_currentShader]) g_shaderSlots[g_currentShader]->unbind();
        g_currentShader = -1;
    }
    for (ShaderI*& slot : g_shaderSlots) {
        delete slot;
        slot = nullptr;
    }
    dropAllPending();
    if (GfxPlatform* platform = GfxPlatform::current()) platform->afterShadersDestroyed();
}

ShaderI* ShaderTable::get(int32_t slot) {
    buildIfPending(slot);
    return slot >= 0 && slot < kSlotCount ? g_shaderSlots[slot] : nullptr;
}

int32_t ShaderTable::currentId() { return g_currentShader; }

int32_t ShaderTable::pipelineState() { return g_pipelineState; }

void ShaderTable::setPipelineState(int32_t state) { g_pipelineState = state; }

}  // namespace f
