/*
 * Connects the model loader to the engine's mesh and texture caches. An upload first validates the
 * mesh, then either shares a cached engine mesh with the same name and offset or builds, fills and
 * inserts a new one; the model keeps a plain pointer to it in m_device. Each successful upload
 * counts one reference, which one releaseMesh call gives back. initModelGraphics must run on the
 * context's thread, since canUpload compares against the thread recorded there.
 */
#include "visual/resources/ModelGraphics.h"

#include <cstring>
#include <string>
#include <thread>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/Mesh.h"
#include "foundation/models/ModelMesh.h"
#include "foundation/system/AppError.h"

namespace kv {

namespace {

// Skinned vertices carry (weight, bone, weight, bone) after position,
// texture coordinate and normal.
constexpr uint32_t kSkinVectorOffset = 32;

// Walks the whole cache and compares the fields of each item, so the cost grows with the number of
// cached meshes. Dynamic meshes are skipped, so a model never shares one even when name and source
// match.
f::GfxCacheItemMesh* findModelMeshItem(const std::string& name, int32_t source) {
    for (const auto& [key, item] : f::GfxCache::meshes().items()) {
        (void)key;
        auto* meshItem = dynamic_cast<f::GfxCacheItemMesh*>(item);
        if (meshItem && item->source == source && item->name == name && !(item->flags & f::GfxCacheItemMesh::kDynamic))
            return meshItem;
    }
    return nullptr;
}

ModelGraphicsGL g_modelGraphicsGL;
// Holds the id of no thread until initModelGraphics runs, so canUpload answers false before that.
std::thread::id g_modelGraphicsThread;

}  // namespace

// The order matters: array sizes are checked before the loops read indices and vertices by count.
// A sound mesh gives an empty string, not null, so callers test the first character.
const char* modelMeshFault(const ModelMesh& mesh) {
    if (mesh.m_vertexCount > ModelMesh::MAX_COUNT || mesh.m_indexCount > ModelMesh::MAX_COUNT)
        return "counts above 65535";
    if (mesh.m_vertices.size() < size_t(mesh.m_vertexCount) * mesh.m_vertexSize ||
        mesh.m_indices.size() < mesh.m_indexCount)
        return "arrays shorter than their counts";
    for (uint32_t i = 0; i < mesh.m_indexCount; ++i)
        if (mesh.m_indices[i] >= mesh.m_vertexCount) return "an index at or past the vertex count";
    if (mesh.m_format == ModelMesh::FORMAT_SKINNED) {
        for (uint32_t v = 0; v < mesh.m_vertexCount; ++v) {
            float skin[4];
            // The vertices are copied out as four floats: entries 0 and 2 are weights, 1 and 3
            // bone indices. With v = 2 and a 48-byte vertex the read starts at byte 2 x 48 + 32 =
            // 128.
            std::memcpy(skin, &mesh.m_vertices[size_t(v) * mesh.m_vertexSize + kSkinVectorOffset], sizeof skin);
            for (float bone : {skin[1], skin[3]})
                if (!(bone >= 0.0f && bone < 16.0f)) return "a bone index outside 0..15";
        }
    }
    return "";
}

bool ModelGraphicsGL::uploadMesh(ModelMesh& mesh, uint32_t usage) {
    (void)usage;  // model meshes are static
    if (!f::GfxPlatform::current() || !mesh.m_hasHead) return false;
    if (const char* fault = modelMeshFault(mesh); *fault) {
        const std::string detail = mesh.m_cacheName + " at " + std::to_string(mesh.m_cacheId) + ": " + fault;
        f::reportErrorDetail("Model mesh refused:", detail.c_str());
        return false;
    }
    const int32_t source = static_cast<int32_t>(mesh.m_cacheId);
    // A mesh already cached under this name and offset is reused: the new data is not copied, only
    // the count goes up.
    if (f::GfxCacheItemMesh* item = findModelMeshItem(mesh.m_cacheName, source)) {
        ++item->references;
        mesh.m_device = item->mesh();
        return true;
    }
    const uint8_t format = static_cast<uint8_t>(mesh.m_format);
    auto* engineMesh = new f::Mesh(format);
    // The copy below uses the model's vertex size, so the engine's layout for this format must
    // have the same size or the copy would not match the buffer.
    if (engineMesh->buffer.vertexSize() != mesh.m_vertexSize) {
        delete engineMesh;
        f::reportErrorDetail("Model mesh refused:", (mesh.m_cacheName + ": vertex format without a layout").c_str());
        return false;
    }
    engineMesh->buffer.allocate(static_cast<uint16_t>(mesh.m_vertexCount), static_cast<uint16_t>(mesh.m_indexCount));
    // Empty arrays are skipped because data() of an empty vector may be null, which memcpy does
    // not accept.
    if (mesh.m_vertexCount)
        std::memcpy(engineMesh->buffer.vertices, mesh.m_vertices.data(), size_t(mesh.m_vertexCount) * mesh.m_vertexSize);
    if (mesh.m_indexCount)
        std::memcpy(engineMesh->buffer.indices, mesh.m_indices.data(), size_t(mesh.m_indexCount) * sizeof(uint16_t));
    // Bounds hold the minimum corner in 0..2 and the maximum corner in 3..5.
    for (int k = 0; k < 3; ++k) {
        engineMesh->bounds[k] = mesh.m_boxMin[k];
        engineMesh->bounds[k + 3] = mesh.m_boxMax[k];
    }
    // The device copy only: a lost context reads the block again from its
    // file (name and offset).
    engineMesh->buffer.upload(!mesh.m_cacheName.empty());
    f::GfxCacheItemMesh* item = f::GfxCacheItemMesh::create(engineMesh, format);
    item->setName(mesh.m_cacheName.c_str(), source);
    item->references = 1;
    f::GfxCache::meshes().insert(item);
    mesh.m_device = engineMesh;
    return true;
}

// Safe to repeat, since m_device is cleared at the end and a null one returns at once. The pointer
// comparison makes sure the count lowered belongs to the mesh this model holds; the last reference
// releases it through the cache.
void ModelGraphicsGL::releaseMesh(ModelMesh& mesh) {
    if (!mesh.m_device) return;
    f::GfxCacheItemMesh* item = findModelMeshItem(mesh.m_cacheName, static_cast<int32_t>(mesh.m_cacheId));
    if (item && item->mesh() == mesh.m_device && item->references > 1) {
        // Other models still draw it: keep its device copy.
        --item->references;
    } else {
        f::GfxCache::meshes().releaseResource(mesh.m_device);
    }
    mesh.m_device = nullptr;
}

void* ModelGraphicsGL::acquireTexture(const char* path, int32_t packSelector, int32_t option0, int32_t option1) {
    if (!path || !f::GfxPlatform::current()) return nullptr;
    return f::GfxCache::acquireTexture(path, packSelector, option0 != 0, option1 != 0);
}

void ModelGraphicsGL::releaseTextureByName(const char* path) {
    if (path) f::GfxCache::releaseTextureByName(path);
}

f::Mesh* engineMeshOf(const ModelMesh* mesh) { return mesh ? static_cast<f::Mesh*>(mesh->m_device) : nullptr; }

bool ModelGraphicsGL::canUpload() const {
    return f::GfxPlatform::current() != nullptr && std::this_thread::get_id() == g_modelGraphicsThread;
}

void initModelGraphics() {
    g_modelGraphicsThread = std::this_thread::get_id();
    ResourceGraphics::set(&g_modelGraphicsGL);
}

// Leaves the installed backend alone if another one has replaced this one since start-up.
void shutdownModelGraphics() {
    if (&ResourceGraphics::get() == &g_modelGraphicsGL) ResourceGraphics::set(nullptr);
}

}  // namespace kv
