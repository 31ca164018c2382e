/*
 * Keeps shared textures and meshes in two process-wide maps of reference-counted items and tracks
 * the bytes they hold in total_. acquireTexture makes an item without reading its data;
 * bindTexture goes through ensureLoaded, which loads on first use, and the byte counts returned by
 * load() and unload() adjust the total. A texture item blocks loading while its kUnloaded flag is
 * set, so the paths that want the data back clear the flag first. A mesh item instead uses its
 * flags to remember, across an unload, what the next load has to rebuild.
 */
#include "engine/gfx/GfxCache.h"

#include <ctime>

#include "engine/gfx/GfxDisposable.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture.h"
#include "foundation/util/MurmurHash2.h"

namespace f {

namespace {
constexpr uint32_t kUsageStreamDraw = 35040;
int32_t cacheNowSeconds() { return int32_t(std::time(nullptr)); }
}  // namespace

// Leaves key unchanged, so an item already in a cache is still found under its old key. For a
// non-dynamic mesh the name and source set here are the file and offset that load() reads when the
// vertex arrays are gone.
void GfxCacheItem::setName(const char* newName, int32_t newSource) {
    name = newName ? newName : "";
    source = newSource;
}

// ---- texture items

GfxCacheItemTexture* GfxCacheItemTexture::create(const char* path, int32_t packSlot) {
    auto* item = new GfxCacheItemTexture();
    item->name = path ? path : "Dynamic";
    item->source = packSlot;
    item->created = cacheNowSeconds();
    // The key is hashed from the stored name, so a null path gets the key of "Dynamic".
    item->key = GfxCache::keyOf(item->name.c_str());
    item->createResource();
    return item;
}

GfxCacheItemTexture::~GfxCacheItemTexture() { destroyResource(); }

void GfxCacheItemTexture::createResource() {
    if (texture_) return;
    texture_ = new Texture();
    texture_->owner = this;
}

void GfxCacheItemTexture::destroyResource() {
    delete texture_;  // releases its storage
    texture_ = nullptr;
}

// Returns 0 without loading when hardware data exists or the item is marked unloaded. The mark has
// to be cleared by the caller first, as ensureLoaded and reloadTextureByName do.
int32_t GfxCacheItemTexture::load() {
    if (!texture_ || texture_->storage.hardware || (flags & kUnloaded)) return 0;
    texture_->loadFromPack(uint32_t(key), source, flags & kClamp, flags & kLinear);
    flags &= uint8_t(~kUnloaded);
    return int32_t(texture_->memorySize());
}

// The size is taken before the hardware data is released, so the caller subtracts what was really
// held. The item is marked unloaded even when there was nothing to free.
int32_t GfxCacheItemTexture::unload() {
    int32_t freed = 0;
    if (texture_ && texture_->storage.hardware) {
        freed = int32_t(texture_->memorySize());
        texture_->releaseHardware();
    }
    flags |= kUnloaded;
    return freed;
}

bool GfxCacheItemTexture::isLoaded() const { return texture_ && texture_->isLoaded(); }
void* GfxCacheItemTexture::getResource() const { return texture_; }
int32_t GfxCacheItemTexture::memorySize() const { return texture_ ? int32_t(texture_->memorySize()) : 0; }

// ---- mesh items

GfxCacheItemMesh* GfxCacheItemMesh::create(Mesh* mesh, int32_t vertexFormat) {
    auto* item = new GfxCacheItemMesh();
    item->source = -1;
    item->created = cacheNowSeconds();
    item->vertexFormat = vertexFormat;
    item->mesh_ = mesh;
    if (!mesh) item->createResource();
    if (item->mesh_) item->mesh_->owner = item;
    // Taken last, because the address is known only once createResource has run.
    item->key = reinterpret_cast<uintptr_t>(item->mesh_);
    return item;
}

GfxCacheItemMesh::~GfxCacheItemMesh() { destroyResource(); }

void GfxCacheItemMesh::createResource() {
    if (mesh_) return;
    if (vertexFormat == kVertexPTNC || vertexFormat == kVertexPTNWC || vertexFormat == kVertexPTXC) {
        mesh_ = new Mesh(uint8_t(vertexFormat));
        mesh_->owner = this;
    }
}

void GfxCacheItemMesh::destroyResource() {
    delete mesh_;
    mesh_ = nullptr;
}

// Rebuilds what unload() dropped. Flags of kWasValid alone mean the arrays were already gone: a
// named static mesh reads its file again, uploads, and may drop the arrays again. With kKeptArrays
// also set, the arrays in memory are uploaded and stay. A dynamic mesh without arrays gets empty
// buffers of its current counts.
int32_t GfxCacheItemMesh::load() {
    if (!mesh_ || !mesh_->buffer.hardware) return 0;
    MeshBuffer& buffer = mesh_->buffer;
    GfxPlatform* platform = GfxPlatform::current();
    if (!buffer.vertices) {
        if (flags & kDynamic) {
            if (platform)
                platform->uploadMesh(buffer.hardware, nullptr, buffer.vertexCount, nullptr, buffer.indexCount,
                                     kUsageStreamDraw);
            flags &= uint8_t(~kWasValid);
        } else if (!name.empty()) {
            if (!loadMeshFile(name.c_str(), mesh_, source, uint8_t(vertexFormat))) return 0;
        }
    }
    // Arrays whose GPU copy is gone go up again; they stay in memory unless
    // the copy was valid and the arrays were not kept when it was dropped.
    if (buffer.vertices && ((flags & kWasValid) || !buffer.hardware->isValid()))
        buffer.upload((flags & kWasValid) && !(flags & kKeptArrays) && !name.empty());
    // These two bits describe one unload and are used up by this load; kDynamic stays.
    flags &= uint8_t(~(kWasValid | kKeptArrays));
    return buffer.byteSize();
}

int32_t GfxCacheItemMesh::unload() {
    if (!mesh_ || !mesh_->buffer.hardware) return 0;
    MeshBuffer& buffer = mesh_->buffer;
    flags = uint8_t(flags & ~(kWasValid | kKeptArrays));
    // Must be read before releaseMesh, which may zero the buffer names that isValid() tests.
    if (buffer.hardware->isValid()) flags |= kWasValid;
    if (buffer.vertices) flags |= kKeptArrays;
    if (GfxPlatform* platform = GfxPlatform::current()) platform->releaseMesh(buffer.hardware);
    return buffer.byteSize();
}

bool GfxCacheItemMesh::isLoaded() const { return mesh_ && mesh_->buffer.hardware && mesh_->buffer.hardware->isValid(); }
void* GfxCacheItemMesh::getResource() const { return mesh_; }
int32_t GfxCacheItemMesh::memorySize() const { return mesh_ ? mesh_->buffer.byteSize() : 0; }

// ---- the cache

GfxCache::~GfxCache() {
    // At process exit only the map goes; graphics are gone by then.
    items_.clear();
}

uint64_t GfxCache::keyOf(const char* name) { return murmurHash2(name); }

// Takes ownership of the item in both outcomes: it is stored, or deleted when its key is already
// present. After a duplicate the caller's pointer is dangling.
void GfxCache::insert(GfxCacheItem* item) {
    if (!item) return;
    auto [it, added] = items_.emplace(item->key, item);
    if (!added) {
        // Two names with one key: the newcomer replaces nothing and is dropped.
        delete item;
        return;
    }
    total_ += item->memorySize();
}

GfxCacheItem* GfxCache::find(uint64_t key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : it->second;
}

GfxCacheItem* GfxCache::findByName(const char* name) const { return find(keyOf(name)); }

void GfxCache::loadItem(GfxCacheItem* item) {
    if (item) total_ += item->load();
}

void GfxCache::unloadItem(GfxCacheItem* item) {
    if (item) total_ -= item->unload();
}

// Dropping a reference also frees the GPU data, even when others remain. With 2 references the
// count becomes 1 and the item stays, marked unloaded if it is a texture, and the other holder's
// next bind loads it again. With 1 reference, or 0 for an item inserted but not acquired, the item
// is destroyed.
void GfxCache::releaseItem(std::map<uint64_t, GfxCacheItem*>::iterator it) {
    GfxCacheItem* item = it->second;
    const int32_t before = item->references;
    item->references -= 1;
    total_ -= item->unload();
    if (before <= 1) {
        item->destroyResource();
        items_.erase(it);
        delete item;
    }
}

void GfxCache::release(uint64_t key) {
    auto it = items_.find(key);
    if (it != items_.end()) releaseItem(it);
}

void GfxCache::releaseByName(const char* name) { release(keyOf(name)); }

void GfxCache::releaseResource(const void* resource) {
    if (!resource) return;
    // A linear search, since textures are keyed by path hash and not by address. The loop must end
    // after releaseItem, which may have erased the iterator.
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->second->getResource() == resource) {
            releaseItem(it);
            return;
        }
    }
}

// Ignores reference counts: resource pointers handed out earlier are dangling afterwards.
void GfxCache::clear() {
    for (auto& [key, item] : items_) {
        total_ -= item->unload();
        item->destroyResource();
        delete item;
    }
    items_.clear();
    total_ = 0;
}

GfxCache& GfxCache::textures() {
    static GfxCache cache;
    return cache;
}

GfxCache& GfxCache::meshes() {
    static GfxCache cache;
    return cache;
}

Texture* GfxCache::acquireTexture(const char* path, int32_t packSlot, bool clamp, bool linear) {
    GfxCache& cache = textures();
    const uint64_t key = keyOf(path);
    GfxCacheItem* item = cache.find(key);
    if (!item) {
        auto* created = GfxCacheItemTexture::create(path, packSlot);
        created->flags = uint8_t((clamp ? GfxCacheItemTexture::kClamp : 0) | (linear ? GfxCacheItemTexture::kLinear : 0));
        cache.insert(created);
        item = created;
    }
    // A new item starts at 0, so the first acquire makes it 1; each acquire needs one matching
    // release.
    item->references += 1;
    // The cast from void* holds because items in this cache are texture items, whose getResource
    // returns a Texture*.
    return static_cast<Texture*>(item->getResource());
}

void GfxCache::ensureLoaded(Texture* texture) {
    if (texture && !texture->isLoaded() && texture->owner) {
        // Without this, load() would return 0 for a texture that was unloaded or partly released.
        texture->owner->flags &= uint8_t(~GfxCacheItemTexture::kUnloaded);
        textures().loadItem(texture->owner);
    }
}

void GfxCache::bindTexture(Texture* texture, uint32_t unit) {
    GfxPlatform* platform = GfxPlatform::current();
    if (!texture || !platform) return;
    ensureLoaded(texture);
    platform->bindTexture(texture->storage.hardware, unit);
}

void GfxCache::releaseTexture(Texture* texture) { textures().releaseResource(texture); }
void GfxCache::releaseTextureByName(const char* path) { textures().releaseByName(path); }

void GfxCache::unloadTextureByName(const char* path) {
    GfxCache& cache = textures();
    GfxCacheItem* item = cache.findByName(path);
    // An item that is not loaded is left alone, so it is not marked unloaded either.
    if (item && item->isValid()) cache.unloadItem(item);
}

void GfxCache::reloadTextureByName(const char* path) {
    GfxCache& cache = textures();
    GfxCacheItem* item = cache.findByName(path);
    if (!item) return;
    item->flags &= uint8_t(~GfxCacheItemTexture::kUnloaded);
    // If the texture is still loaded, load() returns 0 and the total does not change.
    cache.loadItem(item);
}

void GfxCache::clearAll() {
    textures().clear();
    meshes().clear();
    clearDisposables();
}

void GfxCache::registerDisposable(GfxCacheDisposableItem* item) { f::registerDisposable(item); }
void GfxCache::unregisterDisposable(GfxCacheDisposableItem* item) { f::unregisterDisposable(item); }

}  // namespace f
