// Model files from the fuzzer: whatever the bytes, the reader stays inside
// them, every count it sizes from fits, and what it built can be uploaded,
// posed and released.
#include "foundation/models/ModelMesh.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20) {
        return 0;
    }
    kv::ResourceObject object;
    object.loadModelFromBytes(data, static_cast<uint32_t>(size), "/fuzz.res");
    for (const kv::ModelMesh* mesh : {object.m_fillMesh.get(), object.m_mesh.get(), object.m_collisionMesh.get()}) {
        if (mesh != nullptr && mesh->m_hasHead &&
            (mesh->m_vertexCount > kv::ModelMesh::MAX_COUNT || mesh->m_indices.size() != mesh->m_indexCount)) {
            abort();
        }
    }
    for (const auto& list : object.m_outlines) {
        for (const kv::ShapeOutline& outline : list) {
            if (outline.count() > outline.capacity()) {
                abort();
            }
            (void)outline.area();
        }
    }
    if (object.m_skin) {
        object.m_skin->resetPalette();
    }
    object.uploadModel();
    object.releaseModel();
    return 0;
}
