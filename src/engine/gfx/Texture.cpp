/*
 * Fills a texture from pack resources, PNG or JPEG data, system font text, raw pixels or one
 * colour. Each route gets a handle from texEnsureHardware() and passes its pixels to the current
 * platform. Size and format are recorded even when there is no platform, so isLoaded(), not the
 * size, tells whether a GPU texture exists. The image loaders answer unusable input with the
 * placeholder from createSolid(), while createFromSystemText() returns 0 and leaves the texture as
 * it was.
 */
#include "engine/gfx/Texture.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/TextureFormat.h"
#include "foundation/resources/ResourcePack.h"
#include "platform/font/SystemText.h"
#include "foundation/resources/ResourceStream.h"

namespace f {

// Pointers are nulled as they are freed, so a second call, such as the destructor's after
// releaseHardware(), does nothing.
void TextureStorage::release() {
    delete[] pixels;
    pixels = nullptr;
    byteSize = 0;
    if (hardware) {
        GfxPlatform* platform = GfxPlatform::current();
        if (platform && hardware->name != 0) platform->deleteTexture(hardware);
        delete hardware;
        hardware = nullptr;
    }
}

bool Texture::isLoaded() const { return storage.hardware && storage.hardware->name != 0; }

namespace {

// v & (v - 1) clears the lowest set bit: 64 leaves 0, 96 leaves 64.
bool texIsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// An existing handle is reused, so a reload goes into the same one. Null when no platform is
// current, which is why callers test the result before they use GfxPlatform::current().
TextureDataHW* texEnsureHardware(TextureStorage& storage) {
    GfxPlatform* platform = GfxPlatform::current();
    if (!platform) return nullptr;
    if (!storage.hardware) storage.hardware = platform->createTextureData();
    return storage.hardware;
}

}  // namespace

// Each side halves but stops at 1, so a narrow image still ends at 1 x 1. Format 0 at 4 x 2 with
// levels is 32 + 8 + 4 = 44 bytes.
size_t imageResourceDataSize(int32_t format, int32_t width, int32_t height, bool mipmaps) {
    size_t total = textureByteSize(format, width, height);
    if (!mipmaps || total == 0) return total;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        total += textureByteSize(format, width, height);
    }
    return total;
}

void Texture::upload(const void* pixels, size_t byteCount, int32_t w, int32_t h, int32_t fmt, bool linear) {
    TextureDataHW* hw = texEnsureHardware(storage);
    if (hw) GfxPlatform::current()->uploadTexture(hw, w, h, pixels, byteCount, fmt, linear ? 3 : 2);
    format = uint8_t(fmt);
    width = float(w);
    height = float(h);
    storedWidth = uint16_t(w);
    storedHeight = uint16_t(h);
}

void Texture::createSolid(uint32_t color) {
    uint32_t pixels[16 * 16];
    // Copies the colour as it lies in memory, so the byte order of the texels is that of the
    // integer.
    for (uint32_t& p : pixels) std::memcpy(&p, &color, 4);
    TextureDataHW* hw = texEnsureHardware(storage);
    if (hw) GfxPlatform::current()->uploadTexture(hw, 16, 16, pixels, sizeof pixels, 0, kTextureLinear);
    format = 0;
    resourceFlags = 0;
    width = height = 16;
    storedWidth = storedHeight = 16;
}

bool Texture::loadImageResource(const void* bytes, size_t length, bool clamp, bool linear) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    if (!b || length < 6) {
        createSolid(kMissingTextureColor);
        return false;
    }
    const int32_t w = b[0] | (b[1] << 8);
    const int32_t h = b[2] | (b[3] << 8);
    const int32_t fmt = b[4];
    const uint8_t flags = b[5];
    // An unknown format gives 0 and is refused below. Format 0 at 2 x 2 without levels needs 16
    // bytes, so the resource must hold at least 22. The earlier length check keeps `length - 6`
    // from wrapping around.
    const size_t needed = imageResourceDataSize(fmt, w, h, flags & 1);
    // Data shorter than its levels would be read past: refuse the image.
    if (w == 0 || h == 0 || needed == 0 || needed > length - 6) {
        createSolid(kMissingTextureColor);
        return false;
    }
    TextureDataHW* hw = texEnsureHardware(storage);
    const int32_t uploadFlags = ((flags & 1) ? kTextureMipmaps : 0) | (clamp ? kTextureClamp : 0) |
                                (linear ? kTextureLinear : 0);
    // Passes the computed size, not the remaining length, so trailing bytes are ignored.
    if (hw) GfxPlatform::current()->uploadTexture(hw, w, h, b + 6, needed, fmt, uploadFlags);
    storedWidth = uint16_t(w);
    storedHeight = uint16_t(h);
    format = uint8_t(fmt);
    resourceFlags = flags;
    width = float(w);
    height = float(h);
    return true;
}

void Texture::loadFromPack(uint32_t nameHash, int32_t packSlot, bool clamp, bool linear) {
    ResourceStream stream = ResourcePack::openResourceByHash(nameHash, packSlot);
    if (stream.isEmpty()) {
        createSolid(kMissingTextureColor);
        return;
    }
    std::vector<uint8_t> bytes(stream.getSize());
    // The count actually read is passed on, so a short read fails the length check instead of
    // uploading zero bytes as pixels.
    const uint32_t got = stream.read(bytes.data(), stream.getSize());
    loadImageResource(bytes.data(), got, clamp, linear);
}

void Texture::uploadImage(const ImageBuffer& image, int32_t flags) {
    TextureDataHW* hw = texEnsureHardware(storage);
    if (hw)
        GfxPlatform::current()->uploadTexture(hw, image.width, image.height, image.pixels.data(),
                                              image.pixels.size(), image.format, flags);
    format = uint8_t(image.format);
    resourceFlags = 0;
    width = float(image.width);
    height = float(image.height);
    storedWidth = uint16_t(image.width);
    storedHeight = uint16_t(image.height);
}

bool Texture::loadPng(const void* bytes, size_t length, bool linear, int32_t extraFlags) {
    const ImageBuffer image = decodePng(bytes, length);
    if (image.empty()) {
        createSolid(kMissingTextureColor);
        return false;
    }
    const bool pot = texIsPowerOfTwo(image.width) && texIsPowerOfTwo(image.height);
    // OpenGL ES 2.0 in its core form samples other sizes only with clamped edges, so 100 x 64 is
    // clamped while 64 x 64 is not unless extraFlags asks for it.
    int32_t flags = pot ? (linear ? kTextureLinear : 0) : (linear ? 3 : kTextureClamp);
    flags |= extraFlags & 0xFF;
    uploadImage(image, flags);
    return true;
}

bool Texture::loadJpeg(const void* bytes, size_t length) {
    const ImageBuffer image = decodeJpeg(bytes, length);
    if (image.empty()) {
        createSolid(kMissingTextureColor);
        return false;
    }
    uploadImage(image, kTextureClamp | kTextureLinear);
    return true;
}

void Texture::loadPngFromPack(const char* path, bool linear) {
    uint32_t length = 0;
    std::string error;
    uint8_t* bytes = ResourcePack::readWhole(path, 0, 0, length, error);
    if (!bytes) {
        createSolid(kMissingTextureColor);
        return;
    }
    loadPng(bytes, length, linear, 0);
    // The buffer is this method's to free, whether or not the decoding worked.
    delete[] bytes;
}

int32_t Texture::createFromSystemText(const char* utf8, float pointSize, float maxWidth) {
    ImageBuffer coverage;
    const int drawn = Platform::drawSystemText(utf8 ? utf8 : "", coverage, pointSize, maxWidth);
    // The loop below reads one coverage byte per pixel, which format 4 provides; anything else is
    // refused before the texture is touched.
    if (drawn <= 0 || coverage.empty() || coverage.format != 4) return 0;
    ImageBuffer rgba;
    rgba.width = coverage.width;
    rgba.height = coverage.height;
    rgba.format = 0;
    if (!rgba.allocate()) return 0;
    for (size_t i = 0; i < coverage.pixels.size(); ++i) {
        // One coverage byte becomes four: a value of 128 at index 3 sets bytes 12 to 15 to 255,
        // 255, 255, 128.
        uint8_t* p = rgba.pixels.data() + i * 4;
        p[0] = p[1] = p[2] = 255;
        p[3] = coverage.pixels[i];
    }
    uploadImage(rgba, kTextureClamp | kTextureLinear);
    return drawn;
}

// width, height and format stay, so code that lays out by them still sees the old size.
void Texture::releaseHardware() {
    storage.release();
    storedWidth = storedHeight = 0;
}

// Counts the base level only: a 4 x 2 format 0 image gives 32 even if mip levels were uploaded.
uint32_t Texture::memorySize() const { return uint32_t(textureByteSize(format, storedWidth, storedHeight)); }

}  // namespace f
