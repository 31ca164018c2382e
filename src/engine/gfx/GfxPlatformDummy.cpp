/*
 * Stands in for a GPU where nothing is drawn: it records mesh sizes and lends plain memory to code
 * that maps a mesh. Uploading or resizing a mesh sets the byte sizes from which mapMesh later
 * sizes its scratch memory.
 */
#include "engine/gfx/GfxPlatformDummy.h"

#include "engine/gfx/Shader.h"

namespace f {

void GfxPlatform_Dummy::deleteTexture(TextureDataHW* texture) {
    if (texture) texture->name = 0;
}

TextureOffscreen* GfxPlatform_Dummy::createTextureOffscreen() { return new TextureOffscreen_Dummy(); }

void GfxPlatform_Dummy::uploadMesh(MeshDataHW* mesh, const void*, int32_t vertexCount, const uint16_t*,
                                   int32_t indexCount, uint32_t) {
    resizeMesh(mesh, vertexCount, indexCount, 0);
}

void GfxPlatform_Dummy::resizeMesh(MeshDataHW* mesh, int32_t vertexCount, int32_t indexCount, uint32_t) {
    if (!mesh) return;
    mesh->vertexBytes = vertexCount > 0 ? static_cast<size_t>(vertexCount) * mesh->vertexSize : 0;
    mesh->indexBytes = indexCount > 0 ? static_cast<size_t>(indexCount) * 2 : 0;
}

// The scratch is shared, so pointers from one call may be invalid after the next. Index bytes
// become 16-bit elements plus one spare: 12 bytes give 7 elements.
MappedMesh GfxPlatform_Dummy::mapMesh(MeshDataHW* mesh) {
    if (!mesh) return {};
    // At least one byte each, so a mesh of no size still maps to memory.
    vertexScratch_.assign(mesh->vertexBytes > 0 ? mesh->vertexBytes : 1, 0);
    indexScratch_.assign(mesh->indexBytes > 0 ? mesh->indexBytes / 2 + 1 : 1, 0);
    return {vertexScratch_.data(), indexScratch_.data()};
}

ShaderI* GfxPlatform_Dummy::createShaderProgram(ShaderI* shader, const char*, const char*) {
    // The caller's shader is taken over, so it is deleted here and must not be used again.
    delete shader;
    return new ShaderI_Dummy();
}

GfxStateImpl* GfxPlatform_Dummy::createGfxState(uint8_t) { return new GfxState_Dummy(); }

}  // namespace f
