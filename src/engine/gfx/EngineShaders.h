#pragma once

#include <cstdint>

#include "engine/gfx/Shader.h"

namespace f {

constexpr int32_t kEngineShaderSlots = 37;

// One engine shader as data: its attributes (a bit per location), the
// uniforms it looks up by id and name, and its two GLSL ES 1.00 sources.
struct EngineShaderDesc {
    const char* className;
    uint32_t attributes;
    struct Uniform {
        int32_t id;
        const char* name;
    };
    Uniform uniforms[8];
    const char* vertex;
    const char* fragment;
};

// The base of the engine shader classes: everything comes from the
// description.
class EngineShader : public ShaderI_GLES {
public:
    explicit EngineShader(const EngineShaderDesc& desc) : desc_(desc) {}
    void fetchUniforms() override;
    void bindAttributes() override;
    const char* vertexSource() const override { return desc_.vertex; }
    const char* fragmentSource() const override { return desc_.fragment; }
    const EngineShaderDesc& desc() const { return desc_; }

protected:
    uint32_t attributeMask() const override { return desc_.attributes; }

private:
    const EngineShaderDesc& desc_;
};

// The engine shader classes and the slot whose description each carries
// (slots 1, 2 and 30 reuse the classes of 0 and 29).
#define KV_ENGINE_SHADER_CLASSES(X)                                                                              \
    X(ShaderColor, 0) X(ShaderColorVtx, 3) X(ShaderTexture, 4) X(ShaderColorVtxTexture, 5)                       \
    X(ShaderTextureLight, 6) X(ShaderTextureLightColor, 7) X(ShaderColorVtxLight, 8) X(ShaderLines, 9)           \
    X(ShaderLinesBatch, 10) X(ShaderLinesAA, 11) X(ShaderTriangles, 12) X(ShaderTextureSprite, 13)               \
    X(ShaderTextureSpriteSimple, 14) X(ShaderTextureSpriteGrayScale, 15) X(ShaderTextureSpritePlusAdditive, 16)  \
    X(ShaderTextureSpriteBatch, 17) X(ShaderTextureSpriteBatchSimple, 18) X(ShaderTextureSpritePremultiply, 19)  \
    X(ShaderTextureSpriteMultiOffset, 20) X(ShaderTextureSpriteTransparentMask, 21)                              \
    X(ShaderTextureSpriteAlphaCutoff, 22) X(ShaderTextureColor, 23) X(ShaderTextureEnv, 24)                      \
    X(ShaderTextureLightEnv, 25) X(ShaderTextureLightEnvComb, 26) X(ShaderTextureLightEnvCombColor, 27)          \
    X(ShaderTextureLightEnvGray, 28) X(ShaderColorPlusAlpha, 29) X(ShaderColorVtxPlusAlpha, 31)                  \
    X(ShaderBones2Color, 32) X(ShaderBones2Texture, 33) X(ShaderTextureFog, 34) X(ShaderTest, 35)                \
    X(ShaderTestBg, 36)

const EngineShaderDesc* engineShaderDesc(int32_t slot);

#define KV_ENGINE_SHADER_CLASS(name, slot)                             \
    class name final : public EngineShader {                           \
    public:                                                            \
        name() : EngineShader(*engineShaderDesc(slot)) {}              \
    };
KV_ENGINE_SHADER_CLASSES(KV_ENGINE_SHADER_CLASS)
#undef KV_ENGINE_SHADER_CLASS

// The description of engine slot 0-36 (null beyond).
const EngineShaderDesc* engineShaderDesc(int32_t slot);
// A new, unbuilt shader object of the class of engine slot 0-36 (null
// beyond).
ShaderI* createEngineShader(int32_t slot);

}  // namespace f
