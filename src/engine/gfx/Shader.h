#pragma once

#include <cstdint>

namespace f {

// Uniform ids: the index under which a shader keeps a uniform's location.
enum UniformId : int32_t {
    kUniformMvp = 0,           // u_MTXmodelViewProj
    kUniformModelViewInv = 1,  // u_MTXmodelViewInv
    kUniformModelView = 2,     // u_MTXmodelView
    kUniformView = 3,          // u_MTXview
    kUniformColor = 4,         // main colour
    kUniformColor2 = 5,        // second colour
    kUniformRect = 6,          // texture rectangle, or the point array
    kUniformLight = 7,         // light direction
    kUniformSampler0 = 8,      // first sampler (unit 0)
    kUniformSampler1 = 9,      // second sampler (unit 1)
    kUniformToon = 10,         // toon ramp sampler
    kUniformSpecific11 = 11,
    kUniformSpecific12 = 12,
    kUniformSpecific13 = 13,
    kUniformSpecific14 = 14,
    kUniformCount = 15,
};

// Vertex attribute locations, bound by name before linking.
enum AttributeLocation : uint32_t {
    kAttribPosition = 0,
    kAttribTexCoord = 1,
    kAttribExtra = 2,
    kAttribNormal = 3,
    kAttribWeights = 4,
    kAttribColor = 5,
};

// A shader object of the shader table.
class ShaderI {
public:
    virtual ~ShaderI() = default;
    virtual void fetchUniforms() = 0;
    virtual void bindAttributes() = 0;
    // Uses the program and enables the class's attribute arrays; returns the
    // location array (null for shaders without one).
    virtual const int32_t* bind() = 0;
    virtual void unbind() = 0;
    virtual const char* vertexSource() const = 0;
    virtual const char* fragmentSource() const = 0;
    virtual void setInt(int32_t id, int32_t value) = 0;
    virtual void setFloat(int32_t id, float value) = 0;
    virtual void setVec4(int32_t id, float x, float y, float z, float w) = 0;
    virtual void setVec2(int32_t id, float x, float y) = 0;
    virtual void setVec3(int32_t id, float x, float y, float z) = 0;
    virtual void setMatrix4(int32_t id, const float* matrix) = 0;
    virtual void setVec2Array(int32_t id, const float* values, int32_t count) = 0;
    virtual void setVec3Array(int32_t id, const float* values, int32_t count) = 0;
    virtual void setMatrix4Array(int32_t id, const float* values, int32_t count) = 0;
    virtual int32_t getVertexStride() const { return 0; }
    virtual bool hasUniform(int32_t id) const = 0;
};

// The OpenGL ES base: uniform locations by id, the program and its stages.
class ShaderI_GLES : public ShaderI {
public:
    ShaderI_GLES();
    ~ShaderI_GLES() override;

    const int32_t* bind() override;
    void unbind() override;
    void setInt(int32_t id, int32_t value) override;
    void setFloat(int32_t id, float value) override;
    void setVec4(int32_t id, float x, float y, float z, float w) override;
    void setVec2(int32_t id, float x, float y) override;
    void setVec3(int32_t id, float x, float y, float z) override;
    void setMatrix4(int32_t id, const float* matrix) override;
    void setVec2Array(int32_t id, const float* values, int32_t count) override;
    void setVec3Array(int32_t id, const float* values, int32_t count) override;
    void setMatrix4Array(int32_t id, const float* values, int32_t count) override;
    bool hasUniform(int32_t id) const override;

    int32_t locations[kUniformCount];
    uint32_t program = 0;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;

protected:
    // Looks a uniform up by name and stores its location under `id`.
    void fetchUniform(int32_t id, const char* name);
    void bindAttribute(uint32_t location, const char* name);
    // The attribute arrays bind() enables and unbind() disables.
    virtual uint32_t attributeMask() const = 0;

private:
    int32_t location(int32_t id) const;
};

// The dummy platform's shader: every operation empty.
class ShaderI_Dummy final : public ShaderI {
public:
    void fetchUniforms() override {}
    void bindAttributes() override {}
    const int32_t* bind() override { return nullptr; }
    void unbind() override {}
    const char* vertexSource() const override { return nullptr; }
    const char* fragmentSource() const override { return nullptr; }
    void setInt(int32_t, int32_t) override {}
    void setFloat(int32_t, float) override {}
    void setVec4(int32_t, float, float, float, float) override {}
    void setVec2(int32_t, float, float) override {}
    void setVec3(int32_t, float, float, float) override {}
    void setMatrix4(int32_t, const float*) override {}
    void setVec2Array(int32_t, const float*, int32_t) override {}
    void setVec3Array(int32_t, const float*, int32_t) override {}
    void setMatrix4Array(int32_t, const float*, int32_t) override {}
    bool hasUniform(int32_t) const override { return false; }
};

}  // namespace f
