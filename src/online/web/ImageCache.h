#pragma once

#include "online/web/NetworkEngine.h"
#include "platform/image/ImageBuffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace kv::Online {

// A texture the image cache made; the service behind it knows the GPU side.
struct CachedTexture {
    virtual ~CachedTexture() = default;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t handle = 0;
};

// Something whose GPU data goes with the graphics context.
class GpuDisposable {
public:
    virtual ~GpuDisposable() = default;
    virtual int releaseGpu() = 0;
    virtual int restoreGpu() = 0;
};

// How the image cache makes and drops textures and joins the list of items
// released when the graphics context is lost. This base is the null
// service: textures without a GPU side, no list.
class TextureService {
public:
    virtual ~TextureService() = default;
    virtual std::unique_ptr<CachedTexture> makeTexture(const f::ImageBuffer& rgba, bool linearFilter, bool mipmaps);
    virtual void releaseTexture(CachedTexture& texture) { (void)texture; }
    virtual void registerDisposable(GpuDisposable* item) { (void)item; }
    virtual void unregisterDisposable(GpuDisposable* item) { (void)item; }
};

// Pictures named by URL (players' pictures), downloaded once, decoded (PNG or
// JPEG, at most 1024 x 1024) and kept as textures under a key of the URL.
class ImageCache : public f::NetworkDataListener {
public:
    static constexpr int32_t kMaxSide = 1024;
    static constexpr uint32_t kKeySeed = 179424691u;

    enum State { StateRequested = 0, StateFailed = 1, StateLoaded = 2 };

    class ImageData : public GpuDisposable {
    public:
        ImageData(ImageCache* owner, std::string url) : m_owner(owner), m_url(std::move(url)) {}
        ~ImageData() override;
        int releaseGpu() override;
        int restoreGpu() override { return 0; }

        int32_t state = StateRequested;
        uint64_t requestId = 0;
        bool registered = false;
        std::unique_ptr<CachedTexture> texture;
        const std::string& url() const { return m_url; }

    private:
        ImageCache* m_owner;
        std::string m_url;
    };

    ImageCache();
    ~ImageCache() override;

    // Null engine or service: the process-wide engine, the null service.
    void setEngine(f::NetworkEngine* engine) { m_engine = engine; }
    void setTextureService(TextureService* service);

    // The key of url (its MurmurHash2). Another URL already holding that key
    // is kept apart: the next free key is used instead.
    int32_t requestImage(const char* url);
    // Null while loading, after a failure (which queues one new download) or
    // when the data was not a picture.
    const CachedTexture* getTexture(int32_t key);
    int32_t stateOf(int32_t key) const;
    size_t entryCount() const { return m_entries.size(); }

    void onDataReceived(const f::NetworkResult& result) override;
    void onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) override;
    void onProgress(const f::NetworkRequestInfo&, uint32_t, uint32_t) override {}

    void startUp() {}
    // Exit: every texture released; entries stay.
    void release();
    // Drops every entry (tests, a new session).
    void clear();

    static int32_t keyOf(const char* url);
    // Decodes a PNG or JPEG picture into RGBA; false for anything else,
    // damaged data or a side above kMaxSide.
    static bool decodePicture(const uint8_t* data, size_t size, f::ImageBuffer& out);

private:
    friend class ImageData;
    TextureService& service();
    void dropEntry(int32_t key);

    std::map<int32_t, std::unique_ptr<ImageData>> m_entries;
    f::NetworkEngine* m_engine = nullptr;
    TextureService* m_service = nullptr;
    uint64_t m_nextRequestId = 1;
};

ImageCache& imageCache();

} // namespace kv::Online
