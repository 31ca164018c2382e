/*
 * Keeps one process-wide pointer to the graphics backend. It starts at a do-nothing object, so
 * callers of get need no null test. The pointer is not owned: an installed backend must stay alive
 * until set replaces it.
 */
#include "foundation/models/ResourceGraphics.h"

namespace kv {

namespace {

class NullResourceGraphics final : public ResourceGraphics {
public:
    // False tells the caller that the device holds no copy, so the CPU arrays must be kept.
    bool uploadMesh(ModelMesh&, uint32_t) override { return false; }
    void releaseMesh(ModelMesh&) override {}
    void* acquireTexture(const char*, int32_t, int32_t, int32_t) override { return nullptr; }
    void releaseTextureByName(const char*) override {}
    bool canUpload() const override { return false; }
};

NullResourceGraphics g_nullGraphics;
ResourceGraphics* g_graphics = &g_nullGraphics;

} // namespace

ResourceGraphics& ResourceGraphics::get()
{
    return *g_graphics;
}

void ResourceGraphics::set(ResourceGraphics* backend)
{
    g_graphics = backend != nullptr ? backend : &g_nullGraphics;
}

} // namespace kv
