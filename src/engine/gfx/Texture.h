#pragma once

#include <cstddef>
#include <cstdint>

namespace f {

class GfxCacheItemTexture;
class TextureDataHW;
struct ImageBuffer;

// Pixels and hardware handle of a texture.
struct TextureStorage {
    uint8_t* pixels = nullptr;  // owned (new[]), may be null
    uint32_t byteSize = 0;
    TextureDataHW* hardware = nullptr;  // owned; GL name 0 counts as not loaded

    // Frees the pixels; deletes the hardware texture and its handle.
    void release();
};

// Format id while nothing is loaded.
constexpr uint8_t kTextureFormatNone = 21;
// The placeholder colour of a missing image: bytes 255, 0, 255, 255.
constexpr uint32_t kMissingTextureColor = 0xFFFF00FFu;

// Every texture of the engine. Image resources (pack textures) start with a
// 6-byte header: u16 width, u16 height (little-endian), u8 format id, u8
// flags (bit 0: mip levels follow, each half the previous, down to 1 x 1),
// then the pixels of every level.
class Texture {
public:
    GfxCacheItemTexture* owner = nullptr;
    TextureStorage storage;
    float width = 0;
    float height = 0;
    uint16_t storedWidth = 0;
    uint16_t storedHeight = 0;
    uint8_t format = kTextureFormatNone;
    uint8_t resourceFlags = 0;

    Texture() = default;
    ~Texture() { storage.release(); }
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    bool isLoaded() const;

    // The image resource of that name hash in a pack slot; a missing or
    // damaged resource (short pixel data, an unknown format) gives the 16 x 16
    // magenta placeholder.
    void loadFromPack(uint32_t nameHash, int32_t packSlot, bool clamp, bool linear);
    // An image resource held in memory; false (placeholder made) when broken.
    bool loadImageResource(const void* bytes, size_t length, bool clamp, bool linear);
    // A PNG in pack slot 0, placeholder when missing.
    void loadPngFromPack(const char* path, bool linear);
    // A PNG in memory: sides not a power of two are clamped. A file that does
    // not decode gives the placeholder; returns whether it decoded.
    bool loadPng(const void* bytes, size_t length, bool linear, int32_t extraFlags);
    // A JPEG in memory, clamped and linear; placeholder when it does not decode.
    bool loadJpeg(const void* bytes, size_t length);
    // Decoded pixels (format 0 or 4 x bytes a pixel of their format).
    void uploadImage(const ImageBuffer& image, int32_t flags);
    // Pixels the caller keeps.
    void upload(const void* pixels, size_t byteCount, int32_t width, int32_t height, int32_t format, bool linear);
    // A text in the system font as white pixels with its coverage as alpha
    // (format 0, clamped, linear), so draw colours tint it. Returns the
    // drawn width in pixels; 0 (nothing uploaded) when the font or the size
    // is unusable.
    int32_t createFromSystemText(const char* utf8, float pointSize, float maxWidth);
    // A 16 x 16 format-0 texture of one colour (bytes r, g, b, a in memory).
    void createSolid(uint32_t color);
    void releaseHardware();

    // Byte size of what the texture holds: its format at the stored size.
    uint32_t memorySize() const;
};

// Bytes of an image resource's pixel data for its header: the base level or
// the whole mip chain. 0 for formats without pixels.
size_t imageResourceDataSize(int32_t format, int32_t width, int32_t height, bool mipmaps);

}  // namespace f
