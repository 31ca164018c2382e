#pragma once

#include <cstdint>

#include "foundation/models/ResourceGraphics.h"

namespace f {
class Mesh;
}

namespace kv {

// The graphics backend of the model loader: meshes go into the engine's
// mesh cache, shared by model path and block offset, so that a context loss
// restores them from their file; textures come from the engine's texture
// cache.
class ModelGraphicsGL final : public ResourceGraphics {
public:
    // Checks the mesh before it reaches the device (index values below the
    // vertex count, skinned bone indices 0..15): a refused mesh is reported
    // with its path and stays off the device.
    bool uploadMesh(ModelMesh& mesh, uint32_t usage) override;
    void releaseMesh(ModelMesh& mesh) override;
    // option0 non-zero: clamp to edge; option1 non-zero: linear filtering.
    void* acquireTexture(const char* path, int32_t packSelector, int32_t option0, int32_t option1) override;
    void releaseTextureByName(const char* path) override;
    // Only on the thread that installed it (the context's): an in-process
    // server's battles load models on a worker thread.
    bool canUpload() const override;
};

// Why a mesh may not go to the device: empty when it may.
const char* modelMeshFault(const ModelMesh& mesh);

// The engine mesh a model mesh was uploaded as (null before or when
// refused).
f::Mesh* engineMeshOf(const ModelMesh* mesh);

// Start-up and shut-down: installs the backend (after the graphics platform
// exists, on the thread of its context) and puts the null one back.
void initModelGraphics();
void shutdownModelGraphics();

}  // namespace kv
