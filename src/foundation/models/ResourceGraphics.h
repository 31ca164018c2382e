#pragma once

#include <cstdint>

namespace kv {

class ModelMesh;

// What the resource catalogue and the model loader need of the graphics
// engine, which sits far above them: the engine installs its backend at
// start-up; until then (and in headless runs) a null backend keeps every
// mesh on the CPU and hands out no textures.
class ResourceGraphics {
public:
    virtual ~ResourceGraphics() = default;

    // Puts the mesh on the device with the usage given; true when it is
    // there (the caller may then free the CPU arrays).
    virtual bool uploadMesh(ModelMesh& mesh, uint32_t usage) = 0;
    // Drops one cache reference of a mesh.
    virtual void releaseMesh(ModelMesh& mesh) = 0;
    // Texture of the cache for a path from pack selector (1 raw, 2
    // compressed); null when there is none.
    virtual void* acquireTexture(const char* path, int32_t packSelector, int32_t option0, int32_t option1) = 0;
    virtual void releaseTextureByName(const char* path) = 0;
    // Whether meshes and textures may go to the device from the calling
    // thread now: a backend bound to one thread's context refuses the
    // others, whose loads stay on the CPU until that thread uploads them.
    virtual bool canUpload() const { return true; }

    // The installed backend (the null one by default); null restores it.
    static ResourceGraphics& get();
    static void set(ResourceGraphics* backend);
};

} // namespace kv
