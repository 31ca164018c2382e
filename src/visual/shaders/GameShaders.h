#pragma once

#include <cstdint>

#include "engine/gfx/Shader.h"

namespace kv {

constexpr int32_t kFirstGameShaderSlot = 37;
constexpr int32_t kGameShaderCount = 29;

// One game shader as data: the attribute locations it binds (a bit per
// location), its uniform lookups in fetch order, the sampler uniforms its
// own bind() points at units, its sources and the snippets registered with
// it.
struct GameShaderDesc {
    int32_t slot;
    const char* className;
    uint32_t attributes;
    struct Uniform {
        int32_t id;
        const char* name;
    };
    Uniform uniforms[12];
    // Bit per uniform id among 9, 10 and 11: set to unit id - 8 by bind().
    uint32_t ownSamplers;
    const char* vertex;
    const char* fragment;
    const char* vertexSnippet;
    const char* fragmentSnippet;
};

// The description of table slot 37-65 (null elsewhere).
const GameShaderDesc* gameShaderDesc(int32_t slot);
// The slots in the order they are created and registered.
const int32_t* gameShaderCreationOrder();
// What every stage is compiled behind (the platform prepends the same text).
const char* gameShaderPrologue();

// The base of the game shader classes; everything comes from the description.
class GameShader : public f::ShaderI_GLES {
public:
    explicit GameShader(const GameShaderDesc& desc) : desc_(desc) {}
    void fetchUniforms() override;
    void bindAttributes() override;
    const int32_t* bind() override;
    const char* vertexSource() const override { return desc_.vertex; }
    const char* fragmentSource() const override { return desc_.fragment; }
    const GameShaderDesc& desc() const { return desc_; }

protected:
    uint32_t attributeMask() const override { return desc_.attributes; }

private:
    const GameShaderDesc& desc_;
};

// Builds the 29 game shaders into slots 37-65 of the shader table, after the
// engine shaders. A shader that does not compile or link leaves its slot
// empty; each is recorded in the error record with its class name and the
// driver's log. Returns how many failed (0 without a graphics platform, which
// builds nothing).
int32_t createGameShaders();
// The same set, each built when first asked for or by the shader table's
// buildPending; a failure is recorded as above when its build runs.
void deferGameShaders();
// How many game shaders were not built since the set was last created or
// deferred (a failed registerGameShader counts too): the game exits
// non-zero when any.
int32_t failedGameShaderCount();
// Nothing to do: the shader table deletes the game shaders with its own.
void destroyGameShaders();

// Registers one description (which must outlive the shader) into its slot,
// recording a failure as above;
// true when the slot holds a shader afterwards.
bool registerGameShader(const GameShaderDesc& desc);
// The same, built when first asked for or by the shader table's
// buildPending; a failure is recorded and counted then.
void deferGameShader(const GameShaderDesc& desc);

}  // namespace kv

// The classes, by the names the drawing code knows them under.
#define KV_GAME_SHADER_CLASS(name, slot)                                  \
    class name final : public kv::GameShader {                            \
    public:                                                               \
        name() : kv::GameShader(*kv::gameShaderDesc(slot)) {}             \
    };
namespace r {
KV_GAME_SHADER_CLASS(ShaderMapUv, 37)
KV_GAME_SHADER_CLASS(ShaderColorConstantDepth, 38)
KV_GAME_SHADER_CLASS(ShaderColorLightFog, 39)
KV_GAME_SHADER_CLASS(ShaderColorLightFogInv, 40)
KV_GAME_SHADER_CLASS(ShaderShadowMapInvisible, 41)
KV_GAME_SHADER_CLASS(ShaderShadowMapColor, 48)
}  // namespace r
KV_GAME_SHADER_CLASS(ShaderBlur, 42)
KV_GAME_SHADER_CLASS(ShaderBloom, 43)
KV_GAME_SHADER_CLASS(ShaderBlur1stBloom, 44)
KV_GAME_SHADER_CLASS(ShaderBlurPost, 45)
KV_GAME_SHADER_CLASS(ShaderShadowMapGenerate, 46)
KV_GAME_SHADER_CLASS(ShaderTextureDepthDebug, 47)
namespace kv {
KV_GAME_SHADER_CLASS(ShaderTextureSpriteMenuBg, 49)
KV_GAME_SHADER_CLASS(ShaderCardTimer, 50)
KV_GAME_SHADER_CLASS(ShaderEgg, 51)
KV_GAME_SHADER_CLASS(ShaderScrollFlicker, 52)
KV_GAME_SHADER_CLASS(ShaderToonEmissive, 53)
KV_GAME_SHADER_CLASS(ShaderSphericalReflectionTexture, 54)
KV_GAME_SHADER_CLASS(ShaderFirePillar, 55)
KV_GAME_SHADER_CLASS(ShaderToon, 56)
KV_GAME_SHADER_CLASS(ShaderToonEnvMap, 57)
KV_GAME_SHADER_CLASS(ShaderToonEnvMapComb, 58)
KV_GAME_SHADER_CLASS(ShaderToonEnvMapEmissive, 59)
KV_GAME_SHADER_CLASS(ShaderBones2TextureEnv, 60)
KV_GAME_SHADER_CLASS(ShaderBones2TextureFog, 61)
KV_GAME_SHADER_CLASS(ShaderToonFog, 62)
KV_GAME_SHADER_CLASS(ShaderToonFogGrayscale, 63)
KV_GAME_SHADER_CLASS(ShaderBones2EnvOnly, 64)
KV_GAME_SHADER_CLASS(ShaderWind, 65)
}  // namespace kv
#undef KV_GAME_SHADER_CLASS
