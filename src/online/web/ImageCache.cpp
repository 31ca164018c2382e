/*
 * Fetches pictures by URL, decodes them to RGBA and keeps one texture per URL. requestImage()
 * picks a key, queues a network request and returns the key at once; the reply arrives through
 * onDataReceived() or onError(), which find the entry by that key and compare its request id.
 * getTexture() is meant to be polled and gives null until the texture is there. A failed or
 * released entry is in StateFailed, which the next getTexture() turns into a new download.
 */
#include "online/web/ImageCache.h"

#include "engine/gfx/GfxReport.h"

#include "foundation/util/MurmurHash2.h"
#include "online/web/OnlineController.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace kv::Online {

namespace {

TextureService g_nullTextureService;

// With libpng's simplified API the begin call reads just the header, so the size limits are
// checked before pixel memory is allocated. The early exits after a successful begin have to free
// the image, since libpng keeps its read state in it.
bool decodeWebPng(const uint8_t* data, size_t size, f::ImageBuffer& out) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data, size) == 0) {
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > ImageCache::kMaxSide ||
        image.height > ImageCache::kMaxSide) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int32_t>(image.width);
    out.height = static_cast<int32_t>(image.height);
    out.format = 0;
    if (!out.allocate()) {
        png_image_free(&image);
        return false;
    }
    if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        out.reset();
        return false;
    }
    return true;
}

// base must stay the first member: libjpeg hands back a pointer to it, and webJpegFail() casts
// that pointer to the whole struct to reach jump.
struct WebJpegError {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void webJpegFail(j_common_ptr info) {
    auto* error = reinterpret_cast<WebJpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

void webJpegQuiet(j_common_ptr) {}

// Kept free of objects with destructors: a libjpeg error jumps back here.
bool decodeWebJpegRows(const uint8_t* data, size_t size, uint8_t* pixels, size_t capacity, int32_t* width,
                       int32_t* height, bool headerOnly) {
    jpeg_decompress_struct info;
    WebJpegError error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = webJpegFail;
    error.base.output_message = webJpegQuiet;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > ImageCache::kMaxSide ||
        info.image_height > ImageCache::kMaxSide) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    *width = static_cast<int32_t>(info.image_width);
    *height = static_cast<int32_t>(info.image_height);
    // The first of two passes: the caller learns the size here, allocates, and calls again with a
    // buffer. This exit comes before the capacity check, which the empty buffer of the first pass
    // would fail.
    if (headerOnly) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 3;
    // The target needs 4 bytes a pixel although libjpeg delivers 3: a 640 x 480 picture takes
    // 1,228,800 bytes. The row limit keeps a scanline inside the fixed buffer below, 1024 * 3 =
    // 3072 bytes.
    if (info.output_components != 3 || static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4 > capacity ||
        rowBytes > static_cast<size_t>(ImageCache::kMaxSide) * 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPLE row[ImageCache::kMaxSide * 3];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION y = info.output_scanline;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) {
            break;
        }
        uint8_t* target = pixels + static_cast<size_t>(y) * static_cast<size_t>(*width) * 4;
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            target[x * 4 + 0] = row[x * 3 + 0];
            target[x * 4 + 1] = row[x * 3 + 1];
            target[x * 4 + 2] = row[x * 3 + 2];
            target[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool decodeWebJpeg(const uint8_t* data, size_t size, f::ImageBuffer& out) {
    int32_t width = 0;
    int32_t height = 0;
    if (!decodeWebJpegRows(data, size, nullptr, 0, &width, &height, true)) {
        return false;
    }
    out.width = width;
    out.height = height;
    out.format = 0;
    if (!out.allocate()) {
        return false;
    }
    if (!decodeWebJpegRows(data, size, out.pixels.data(), out.pixels.size(), &width, &height, false)) {
        out.reset();
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<CachedTexture> TextureService::makeTexture(const f::ImageBuffer& rgba, bool, bool) {
    auto texture = std::make_unique<CachedTexture>();
    texture->width = rgba.width;
    texture->height = rgba.height;
    return texture;
}

ImageCache::ImageData::~ImageData() = default;

// StateFailed is set even though nothing went wrong: it makes the next getTexture() download the
// picture again, so restoreGpu() has nothing to rebuild.
int ImageCache::ImageData::releaseGpu() {
    if (texture != nullptr) {
        m_owner->service().releaseTexture(*texture);
        texture.reset();
    }
    state = StateFailed;
    return 0;
}

ImageCache::ImageCache() = default;

ImageCache::~ImageCache() {
    clear();
}

void ImageCache::setTextureService(TextureService* service) {
    m_service = service;
}

TextureService& ImageCache::service() {
    return m_service != nullptr ? *m_service : g_nullTextureService;
}

int32_t ImageCache::keyOf(const char* url) {
    const size_t length = url != nullptr ? std::strlen(url) : 0;
    return static_cast<int32_t>(f::murmurHash2(url != nullptr ? url : "", static_cast<int32_t>(length), kKeySeed));
}

// The erase comes last because it destroys the entry, and the ImageData destructor does not go
// through the service. An unknown key is ignored.
void ImageCache::dropEntry(int32_t key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return;
    }
    ImageData* entry = it->second.get();
    if (entry->registered) {
        service().unregisterDisposable(entry);
        entry->registered = false;
    }
    entry->releaseGpu();
    m_entries.erase(it);
}

int32_t ImageCache::requestImage(const char* url) {
    const std::string name = url != nullptr ? url : "";
    int32_t key = keyOf(name.c_str());
    // A different URL on the key moves this one to the next free key (bounded
    // by the number of entries).
    for (size_t probe = 0; probe <= m_entries.size(); ++probe) {
        auto it = m_entries.find(key);
        if (it == m_entries.end() || it->second->url() == name) {
            break;
        }
        // Stepped as unsigned, because going past the largest int32_t would be undefined:
        // 2147483647 moves on to -2147483648.
        key = static_cast<int32_t>(static_cast<uint32_t>(key) + 1u);
    }
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        ImageData* entry = it->second.get();
        // An entry with a texture or a download under way is reused as it is. Others, failed or
        // loaded without a usable picture, are replaced, so asking again costs one more download.
        if (entry->texture != nullptr || entry->state == StateRequested) {
            return key;
        }
        dropEntry(key);
    }
    auto entry = std::make_unique<ImageData>(this, name);
    entry->requestId = m_nextRequestId++;
    f::NetworkEngine* engine = m_engine != nullptr ? m_engine : networkEngine();
    if (engine != nullptr) {
        // The key travels as subTag and the request id as userValue, and both come back with the
        // reply. The engine owns the request; its body ceiling can still be set here because
        // nothing starts before the engine's next update().
        f::NetworkRequest* request = engine->request(this, name.c_str(), 0, key, entry->requestId);
        request->maxBodyBytes = f::NetworkRequest::kImageBodyCeiling;
    } else {
        entry->state = StateFailed;  // no engine: tried again on the next ask
    }
    m_entries[key] = std::move(entry);
    return key;
}

const CachedTexture* ImageCache::getTexture(int32_t key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return nullptr;
    }
    ImageData* entry = it->second.get();
    if (entry->state == StateFailed) {
        // Copied because dropEntry() destroys the entry that owns the string. The new request ends
        // on the same key, as the keys before it on the probe path are still taken.
        const std::string url = entry->url();
        dropEntry(key);
        requestImage(url.c_str());
        return nullptr;
    }
    return entry->texture.get();
}

int32_t ImageCache::stateOf(int32_t key) const {
    auto it = m_entries.find(key);
    return it == m_entries.end() ? -1 : it->second->state;
}

void ImageCache::onDataReceived(const f::NetworkResult& result) {
    if (result.info.tag != 0) {
        return;
    }
    auto it = m_entries.find(result.info.subTag);
    // The request id tells replies to one key apart. If clear() drops request 7 and the URL is
    // asked for again as request 8, the late reply to 7 finds the key but is thrown away.
    if (it == m_entries.end() || it->second->requestId != result.info.userValue) {
        return;  // an entry dropped or asked for again since
    }
    ImageData* entry = it->second.get();
    // Set before decoding and kept if decoding fails, so getTexture() does not fetch a bad picture
    // again every frame.
    entry->state = StateLoaded;
    if (!entry->registered) {
        service().registerDisposable(entry);
        entry->registered = true;
    }
    f::ImageBuffer image;
    if (decodePicture(result.data.data(), static_cast<size_t>(result.size), image)) {
        if (entry->texture != nullptr) {
            service().releaseTexture(*entry->texture);
        }
        entry->texture = service().makeTexture(image, true, false);
    } else {
        // Once per address: the picture shows its placeholder every frame.
        const std::string key = "picture " + entry->url();
        const std::string text = "Downloaded picture did not decode (not PNG or JPEG, damaged or too large): " +
                                 entry->url();
        f::reportGfxOnce(key.c_str(), text.c_str());
    }
}

void ImageCache::onError(const f::NetworkRequestInfo& info, const f::NetworkError&) {
    auto it = m_entries.find(info.subTag);
    if (it != m_entries.end() && it->second->requestId == info.userValue) {
        it->second->state = StateFailed;
    }
}

// Entries and their keys survive in StateFailed, so a later getTexture() starts a new download.
void ImageCache::release() {
    for (auto& [key, entry] : m_entries) {
        (void)key;
        if (entry->texture != nullptr && entry->registered) {
            service().unregisterDisposable(entry.get());
            entry->registered = false;
        }
        entry->releaseGpu();
    }
}

void ImageCache::clear() {
    while (!m_entries.empty()) {
        dropEntry(m_entries.begin()->first);
    }
}

// The leading bytes alone choose the decoder, not the URL or a content type. The size is tested
// before the bytes are read, so data too short for a signature is refused.
bool ImageCache::decodePicture(const uint8_t* data, size_t size, f::ImageBuffer& out) {
    static const uint8_t kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (data == nullptr) {
        return false;
    }
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) {
        return decodeWebPng(data, size, out);
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return decodeWebJpeg(data, size, out);
    }
    return false;
}

ImageCache& imageCache() {
    static ImageCache instance;
    return instance;
}

} // namespace kv::Online
