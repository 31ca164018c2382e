/*
 * Turns decoded pictures into engine textures for the image cache and connects cache entries to
 * the graphics cache. One adapter per entry passes the graphics cache's release and restore calls
 * on to the entry, and a map from entry to adapter finds it again for removal. Drawing code asks
 * by key and gets a texture, the placeholder or null.
 */
#include "online/web/PictureTextures.h"

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxDisposable.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/Texture.h"

namespace kv::Online {
namespace {

struct EngineCachedTexture : CachedTexture {
    f::Texture texture;
};

// A power of two has a single bit set: 64 & 63 is 0, but 96 & 95 is 64. Zero and negative sides
// are ruled out first.
bool isPowerOfTwo(int32_t side) { return side > 0 && (side & (side - 1)) == 0; }

} // namespace

// The graphics cache's side of an image cache entry.
class PictureTextures::Disposable : public f::GfxCacheDisposableItem {
public:
    explicit Disposable(GpuDisposable* item) : m_item(item) {}
    int releaseGpu() override { return m_item->releaseGpu(); }
    int restoreGpu() override { return m_item->restoreGpu(); }

private:
    // Borrowed: the entry must unregister before it is deleted.
    GpuDisposable* m_item;
};

PictureTextures::PictureTextures() = default;

PictureTextures::~PictureTextures()
{
    for (auto& [item, disposable] : m_disposables) {
        (void)item;
        // The graphics cache was given raw adapter pointers, so they leave its list before the map
        // deletes them.
        f::GfxCache::unregisterDisposable(disposable.get());
    }
}

std::unique_ptr<CachedTexture> PictureTextures::makeTexture(const f::ImageBuffer& rgba, bool linearFilter, bool)
{
    auto made = std::make_unique<EngineCachedTexture>();
    made->width = rgba.width;
    made->height = rgba.height;
    // Sides that are not powers of two must clamp under GLES2.
    int32_t flags = linearFilter ? f::kTextureLinear : 0;
    if (!isPowerOfTwo(rgba.width) || !isPowerOfTwo(rgba.height))
        flags |= f::kTextureClamp;
    // Without a platform the object still carries the picture's size, but nothing is uploaded.
    if (f::GfxPlatform::current() != nullptr) {
        made->texture.uploadImage(rgba, flags);
        if (made->texture.storage.hardware != nullptr)
            made->handle = made->texture.storage.hardware->name;
    }
    return made;
}

void PictureTextures::releaseTexture(CachedTexture& texture)
{
    if (f::Texture* engine = engineTexture(&texture))
        engine->releaseHardware();
    texture.handle = 0;
}

void PictureTextures::registerDisposable(GpuDisposable* item)
{
    auto& slot = m_disposables[item];
    // A second registration of the same item finds the slot filled and does not enter the list
    // twice.
    if (slot == nullptr) {
        slot = std::make_unique<Disposable>(item);
        f::GfxCache::registerDisposable(slot.get());
    }
}

void PictureTextures::unregisterDisposable(GpuDisposable* item)
{
    auto it = m_disposables.find(item);
    if (it == m_disposables.end())
        return;
    // Must come before the erase, which deletes the adapter.
    f::GfxCache::unregisterDisposable(it->second.get());
    m_disposables.erase(it);
}

f::Texture* PictureTextures::engineTexture(const CachedTexture* texture)
{
    // The cast gives null for a null pointer and for a texture another service made.
    auto* made = dynamic_cast<const EngineCachedTexture*>(texture);
    return made != nullptr ? const_cast<f::Texture*>(&made->texture) : nullptr;
}

f::Texture& PictureTextures::placeholder()
{
    // Built on first use and then kept for the life of the service.
    if (m_placeholder == nullptr) {
        m_placeholder = std::make_unique<f::Texture>();
        m_placeholder->createSolid(f::kMissingTextureColor);
    }
    return *m_placeholder;
}

PictureTextures& pictureTextures()
{
    static PictureTextures service;
    return service;
}

f::Texture* pictureTexture(int32_t key)
{
    ImageCache& cache = imageCache();
    const CachedTexture* texture = cache.getTexture(key);
    if (texture != nullptr)
        return PictureTextures::engineTexture(texture);
    return cache.stateOf(key) == ImageCache::StateLoaded ? &pictureTextures().placeholder() : nullptr;
}

} // namespace kv::Online
