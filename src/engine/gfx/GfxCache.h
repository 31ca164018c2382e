#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace f {

class Mesh;
class Texture;
class GfxCacheDisposableItem;

// One shared resource of a cache: owns it, counts references, loads it on
// demand and can drop its GPU data and restore it.
class GfxCacheItem {
public:
    virtual ~GfxCacheItem() = default;
    virtual void createResource() = 0;
    virtual void destroyResource() = 0;
    // Bytes the load added / the unload freed.
    virtual int32_t load() = 0;
    virtual int32_t unload() = 0;
    virtual bool isLoaded() const = 0;
    virtual void* getResource() const = 0;
    virtual int32_t memorySize() const = 0;
    virtual bool isValid() const { return isLoaded(); }

    void setName(const char* newName, int32_t newSource);

    int32_t source = 0;  // textures: pack slot; meshes: byte offset in the file, or -1
    int32_t created = 0;  // wall-clock second
    std::string name;
    uint64_t key = 0;
    int32_t references = 0;
    uint8_t flags = 0;
};

// A texture read from an image resource of a pack slot, keyed by the hash of
// its path. Flags: bit 0 unloaded, bit 1 clamp to edge, bit 2 linear.
class GfxCacheItemTexture final : public GfxCacheItem {
public:
    enum : uint8_t { kUnloaded = 1, kClamp = 2, kLinear = 4 };
    // A new item (nothing loaded); path null names it "Dynamic".
    static GfxCacheItemTexture* create(const char* path, int32_t packSlot);
    ~GfxCacheItemTexture() override;

    void createResource() override;
    void destroyResource() override;
    int32_t load() override;
    int32_t unload() override;
    bool isLoaded() const override;
    void* getResource() const override;
    int32_t memorySize() const override;
    Texture* texture() const { return texture_; }

private:
    Texture* texture_ = nullptr;
};

// A mesh kept by the mesh cache, keyed by its address. Flags: bit 0 the
// hardware mesh was valid when unloaded, bit 1 the CPU arrays were kept,
// bit 2 dynamic (buffer storage only, no file).
class GfxCacheItemMesh final : public GfxCacheItem {
public:
    enum : uint8_t { kWasValid = 1, kKeptArrays = 2, kDynamic = 4 };
    // `owner` is the mesh the item takes over (it becomes its owner).
    static GfxCacheItemMesh* create(Mesh* mesh, int32_t vertexFormat);
    ~GfxCacheItemMesh() override;

    void createResource() override;
    void destroyResource() override;
    int32_t load() override;
    int32_t unload() override;
    bool isLoaded() const override;
    void* getResource() const override;
    int32_t memorySize() const override;
    Mesh* mesh() const { return mesh_; }
    int32_t vertexFormat = 0;

private:
    Mesh* mesh_ = nullptr;
};

// An ordered map from key to owned item and the bytes its loaded resources
// hold. Two live for the process: textures and meshes.
class GfxCache {
public:
    GfxCache() = default;
    ~GfxCache();
    GfxCache(const GfxCache&) = delete;
    GfxCache& operator=(const GfxCache&) = delete;

    void insert(GfxCacheItem* item);
    GfxCacheItem* find(uint64_t key) const;
    GfxCacheItem* findByName(const char* name) const;
    void loadItem(GfxCacheItem* item);
    void unloadItem(GfxCacheItem* item);
    // Drops a reference and the GPU data; the last reference deletes the item.
    void release(uint64_t key);
    void releaseByName(const char* name);
    void releaseResource(const void* resource);
    void clear();

    int32_t total() const { return total_; }
    size_t size() const { return items_.size(); }
    const std::map<uint64_t, GfxCacheItem*>& items() const { return items_; }

    // The process's two caches.
    static GfxCache& textures();
    static GfxCache& meshes();
    static uint64_t keyOf(const char* name);

    // Texture operations by path: acquire (a reference; nothing is read
    // until the first bind; later requests' options are ignored), bind
    // (loads when the hardware texture is missing), release.
    static Texture* acquireTexture(const char* path, int32_t packSlot, bool clamp, bool linear);
    static void bindTexture(Texture* texture, uint32_t unit);
    // Loads a cached texture whose hardware data is missing, without binding
    // (drawing code that needs its pixel size first).
    static void ensureLoaded(Texture* texture);
    static void releaseTexture(Texture* texture);
    static void releaseTextureByName(const char* path);
    static void unloadTextureByName(const char* path);
    static void reloadTextureByName(const char* path);
    // Both caches emptied (totals 0) and the disposable registry cleared.
    static void clearAll();
    static void registerDisposable(GfxCacheDisposableItem* item);
    static void unregisterDisposable(GfxCacheDisposableItem* item);

private:
    void releaseItem(std::map<uint64_t, GfxCacheItem*>::iterator it);
    std::map<uint64_t, GfxCacheItem*> items_;
    int32_t total_ = 0;
};

}  // namespace f
