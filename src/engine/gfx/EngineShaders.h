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

// An engine shader class (className names it: ShaderColor, ShaderTextureSprite,
// ...): everything comes from its description.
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

// The description of engine slot 0-36 (null beyond).
const EngineShaderDesc* engineShaderDesc(int32_t slot);
// A new, unbuilt shader object of the class of engine slot 0-36.
ShaderI* createEngineShader(int32_t slot);

}  // namespace f
