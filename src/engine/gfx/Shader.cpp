/*
 * Wraps one GL program behind uniform ids that index a location array, so setters look up no names
 * while drawing. bindAttribute() calls must precede linking and fetchUniform() calls must follow
 * it, because GL fixes attribute and uniform locations at link time. Setters write to whichever
 * program is in use, so bind() has to come first.
 */
#include "engine/gfx/Shader.h"

#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GlApi.h"

namespace f {

ShaderI_GLES::ShaderI_GLES() {
    for (int32_t& location : locations) location = -1;
}

ShaderI_GLES::~ShaderI_GLES() {
    // With no live graphics or no loaded API there is nothing to call, so the GL names are just
    // dropped.
    if (!GfxPlatform::graphicsAlive() || !glApiLoaded()) return;
    if (program) gl().DeleteProgram(program);
    if (vertexShader) gl().DeleteShader(vertexShader);
    if (fragmentShader) gl().DeleteShader(fragmentShader);
}

int32_t ShaderI_GLES::location(int32_t id) const {
    // -1 is the location GL silently ignores, so an unknown id makes a setter do nothing.
    return id >= 0 && id < kUniformCount ? locations[id] : -1;
}

void ShaderI_GLES::fetchUniform(int32_t id, const char* name) {
    if (id >= 0 && id < kUniformCount) locations[id] = gl().GetUniformLocation(program, name);
}

void ShaderI_GLES::bindAttribute(uint32_t location, const char* name) { gl().BindAttribLocation(program, location, name); }

const int32_t* ShaderI_GLES::bind() {
    gl().UseProgram(program);
    const uint32_t mask = attributeMask();
    // Bit n of the mask stands for location n: a mask of 5 enables locations 0 and 2.
    for (uint32_t location = 0; location < 6; ++location)
        if (mask & (1u << location)) gl().EnableVertexAttribArray(location);
    return locations;
}

void ShaderI_GLES::unbind() {
    const uint32_t mask = attributeMask();
    for (uint32_t location = 0; location < 6; ++location)
        if (mask & (1u << location)) gl().DisableVertexAttribArray(location);
}

void ShaderI_GLES::setInt(int32_t id, int32_t value) { gl().Uniform1i(location(id), value); }

void ShaderI_GLES::setFloat(int32_t id, float value) { gl().Uniform1f(location(id), value); }

void ShaderI_GLES::setVec4(int32_t id, float x, float y, float z, float w) {
    const int32_t at = location(id);
    if (at != -1) gl().Uniform4f(at, x, y, z, w);
}

void ShaderI_GLES::setVec2(int32_t id, float x, float y) { gl().Uniform2f(location(id), x, y); }

void ShaderI_GLES::setVec3(int32_t id, float x, float y, float z) { gl().Uniform3f(location(id), x, y, z); }

void ShaderI_GLES::setMatrix4(int32_t id, const float* matrix) {
    gl().UniformMatrix4fv(location(id), 1, GL_FALSE, matrix);
}

// `count` is in vectors, not floats: 4 reads 8 floats.
void ShaderI_GLES::setVec2Array(int32_t id, const float* values, int32_t count) {
    gl().Uniform2fv(location(id), count, values);
}

void ShaderI_GLES::setVec3Array(int32_t id, const float* values, int32_t count) {
    gl().Uniform3fv(location(id), count, values);
}

void ShaderI_GLES::setMatrix4Array(int32_t id, const float* values, int32_t count) {
    gl().UniformMatrix4fv(location(id), count, GL_FALSE, values);
}

bool ShaderI_GLES::hasUniform(int32_t id) const { return location(id) != -1; }

}  // namespace f
