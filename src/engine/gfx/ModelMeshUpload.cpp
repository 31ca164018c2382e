/*
 * Checks a kv::ModelMesh completely before creating a Mesh, so a refusal leaves nothing to free,
 * then copies its arrays and box and uploads them.
 */
#include "engine/gfx/ModelMeshUpload.h"

#include <cstring>

#include "engine/gfx/GfxPlatformGLES.h"
#include "engine/gfx/Mesh.h"
#include "foundation/models/ModelMesh.h"

namespace f {

Mesh* meshFromModelMesh(const kv::ModelMesh& model) {
    if (model.m_format == 0 || model.m_format > 0xFF) return nullptr;
    const uint8_t format = uint8_t(model.m_format);
    const uint32_t size = uint32_t(vertexFormatSize(format));
    // The engine's counts are 16-bit: 65536 would wrap to 0 in the casts below. Longer source
    // arrays are accepted and the excess ignored.
    if (size == 0 || size != model.m_vertexSize || model.m_vertexCount > 65535 || model.m_indexCount > 65535 ||
        model.m_vertices.size() < size_t(model.m_vertexCount) * size || model.m_indices.size() < model.m_indexCount)
        return nullptr;
    for (uint32_t i = 0; i < model.m_indexCount; ++i)
        if (model.m_indices[i] >= model.m_vertexCount) return nullptr;
    Mesh* mesh = new Mesh(format);
    mesh->buffer.allocate(uint16_t(model.m_vertexCount), uint16_t(model.m_indexCount));
    std::memcpy(mesh->buffer.vertices, model.m_vertices.data(), size_t(model.m_vertexCount) * size);
    if (model.m_indexCount) std::memcpy(mesh->buffer.indices, model.m_indices.data(), size_t(model.m_indexCount) * 2);
    // bounds holds the minimum corner in its first three floats and the maximum in the last three.
    std::memcpy(mesh->bounds, model.m_boxMin, sizeof model.m_boxMin);
    std::memcpy(mesh->bounds + 3, model.m_boxMax, sizeof model.m_boxMax);
    mesh->buffer.upload(false);
    return mesh;
}

}  // namespace f
