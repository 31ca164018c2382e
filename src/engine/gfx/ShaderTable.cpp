#include "engine/gfx/ShaderTable.h"

#include "engine/gfx/EngineShaders.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxReport.h"

namespace f {

namespace {
ShaderI* g_shaderSlots[ShaderTable::kSlotCount] = {};
int32_t g_currentShader = -1;
int32_t g_pipelineState = ShaderTable::kReleased;
// What use() hands out for a slot without a shader: draws nothing, and
// uniform setters on it do nothing.
ShaderI_Dummy g_standInShader;
}  // namespace

void ShaderTable::createEngineShaders() {
    GfxPlatform* platform = GfxPlatform::current();
    if (!platform) return;
    platform->beginShaderCreation();
    // A second call must not leak the first set.
    for (ShaderI*& slot : g_shaderSlots) {
        delete slot;
        slot = nullptr;
    }
    g_currentShader = -1;
    // This system has only the OpenGL ES set; under any other platform the
    // platform's createShaderProgram hands back its own stand-ins.
    for (int32_t slot = 0; slot < kEngineShaderCount; ++slot) set(slot, createEngineShader(slot), nullptr, nullptr);
}

void ShaderTable::set(int32_t slot, ShaderI* shader, const char* fragmentPrefix, const char* vertexPrefix) {
    GfxPlatform* platform = GfxPlatform::current();
    if (slot < 0 || slot >= kSlotCount || !platform) {
        delete shader;
        return;
    }
    if (g_shaderSlots[slot]) {
        if (g_currentShader == slot) g_currentShader = -1;
        delete g_shaderSlots[slot];
        g_shaderSlots[slot] = nullptr;
    }
    g_shaderSlots[slot] = shader ? platform->createShaderProgram(shader, fragmentPrefix, vertexPrefix) : nullptr;
}

ShaderI* ShaderTable::use(int32_t id) {
    ShaderI* shader = id >= 0 && id < kSlotCount ? g_shaderSlots[id] : nullptr;
    if (!shader) {
        reportGfxOnce("shader-empty-slot", "a shader slot without a shader was used: nothing is drawn with it");
        if (g_currentShader != -1 && g_shaderSlots[g_currentShader]) g_shaderSlots[g_currentShader]->unbind();
        g_currentShader = -1;
        g_pipelineState = kInUse;
        return &g_standInShader;
    }
    if (id == g_currentShader) {
        if (g_pipelineState == kDirty) shader->bind();
    } else {
        if (g_currentShader != -1 && g_shaderSlots[g_currentShader]) g_shaderSlots[g_currentShader]->unbind();
        g_currentShader = id;
        shader->bind();
        if (shader->hasUniform(kUniformSampler0)) shader->setInt(kUniformSampler0, 0);
        if (shader->hasUniform(kUniformSampler1)) shader->setInt(kUniformSampler1, 1);
    }
    g_pipelineState = kInUse;
    return shader;
}

void ShaderTable::release() { g_pipelineState = kReleased; }

void ShaderTable::unbind() {
    if (g_currentShader != -1) {
        if (g_shaderSlots[g_currentShader]) g_shaderSlots[g_currentShader]->unbind();
        g_currentShader = -1;
    }
    g_pipelineState = kReleased;
}

void ShaderTable::deleteAll() {
    if (g_currentShader != -1) {
        if (g_shaderSlots[g_currentShader]) g_shaderSlots[g_currentShader]->unbind();
        g_currentShader = -1;
    }
    for (ShaderI*& slot : g_shaderSlots) {
        delete slot;
        slot = nullptr;
    }
    if (GfxPlatform* platform = GfxPlatform::current()) platform->afterShadersDestroyed();
}

ShaderI* ShaderTable::get(int32_t slot) { return slot >= 0 && slot < kSlotCount ? g_shaderSlots[slot] : nullptr; }

int32_t ShaderTable::currentId() { return g_currentShader; }

int32_t ShaderTable::pipelineState() { return g_pipelineState; }

void ShaderTable::setPipelineState(int32_t state) { g_pipelineState = state; }

}  // namespace f
