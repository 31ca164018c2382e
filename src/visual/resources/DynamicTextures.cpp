/*
 * Puts textures on the graphics device in a way that survives a lost context. One class keeps its
 * pixels in memory and uploads them again; the other keeps only a path prefix and reads, decodes
 * and recolours its PNG pair on every restore. Both drop just the device copy in releaseGpu, and
 * restoreGpu returns the memory size of the rebuilt texture.
 */
#include "visual/resources/DynamicTextures.h"

#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture.h"
#include "foundation/system/AppError.h"
#include "foundation/resources/ResourcePack.h"

namespace kv {

namespace {

constexpr int32_t kGradientWidth = 256;

// Two negative sizes can multiply to a small size_t (-1 x -1 gives 1), so the sign checks are
// needed beside the size check.
bool dynTexFourBytes(const f::ImageBuffer& image) {
    return f::ImageBuffer::bytesPerPixel(image.format) == 4 &&
           image.pixels.size() >= size_t(image.width) * size_t(image.height) * 4 && image.width >= 0 &&
           image.height >= 0;
}

// What a file that cannot be read becomes.
f::ImageBuffer dynTexBlankImage() {
    f::ImageBuffer image;
    image.width = 256;
    image.height = 256;
    image.format = 0;
    image.allocate();
    return image;
}

}  // namespace

bool recolourUnitImage(f::ImageBuffer& image, const f::ImageBuffer& mask, const f::ImageBuffer* colours, int32_t row) {
    if (!colours || row < 0) return false;
    if (!dynTexFourBytes(image) || !dynTexFourBytes(mask) || !dynTexFourBytes(*colours)) return false;
    if (mask.width != image.width || mask.height < image.height) return false;
    // Row r starts at pixel r x 256, whatever the image's own width.
    if (colours->pixels.size() < (size_t(row) + 1) * kGradientWidth * 4) return false;
    const size_t count = size_t(image.width) * size_t(image.height);
    // One index serves both images because their widths are equal; extra mask rows at the bottom
    // are not read.
    for (size_t i = 0; i < count; ++i) {
        const uint32_t m = mask.pixels[i * 4 + 2];
        if (m == 0) continue;
        uint8_t* p = &image.pixels[i * 4];
        // The weights add up to 1024, so lum stays within 0..255 and inside the row: white gives
        // 255 x 1024 >> 10 = 255.
        const uint32_t lum = (p[0] * 307u + p[1] * 604u + p[2] * 113u) >> 10;
        const uint8_t* c = &colours->pixels[(size_t(row) * kGradientWidth + lum) * 4];
        // The shift divides by 256, so results round down: mask 255 with gradient value 200 gives
        // 51000 >> 8 = 199.
        for (int k = 0; k < 3; ++k) p[k] = uint8_t(((255u - m) * p[k] + m * c[k]) >> 8);
    }
    return true;
}

PackFileReader packSlot0Reader() {
    return [](const std::string& path, std::vector<uint8_t>& bytes) {
        uint32_t length = 0;
        std::string error;
        uint8_t* data = f::ResourcePack::readWhole(path.c_str(), 0, 0, length, error);
        if (!data) return false;
        bytes.assign(data, data + length);
        delete[] data;
        return true;
    };
}

// ---- dynamic texture

GfxTextureDynamic::GfxTextureDynamic() : texture_(std::make_unique<f::Texture>()) {}

GfxTextureDynamic::~GfxTextureDynamic() {
    if (registered_) f::unregisterDisposable(this);
}

void GfxTextureDynamic::setImage(f::ImageBuffer image) {
    image_ = std::move(image);
    // A second image on the same object replaces the pixels and uploads again without registering
    // twice.
    if (!registered_) {
        f::registerDisposable(this);
        registered_ = true;
    }
    restoreGpu();
}

void GfxTextureDynamic::releaseImage() {
    if (image_.pixels.empty()) return;
    if (registered_) {
        f::unregisterDisposable(this);
        registered_ = false;
    }
    releaseGpu();
    image_.reset();
}

int GfxTextureDynamic::releaseGpu() {
    texture_->releaseHardware();
    return 0;
}

int GfxTextureDynamic::restoreGpu() {
    if (image_.pixels.empty()) return 0;
    texture_->uploadImage(image_, f::kTextureClamp);
    return static_cast<int>(texture_->memorySize());
}

// ---- palette texture

GfxTextureDynamicPalette::GfxTextureDynamicPalette(PackFileReader reader)
    : reader_(std::move(reader)), texture_(std::make_unique<f::Texture>()) {}

// Does not unregister: whoever registered the palette texture must unregister it before destroying
// it, as UnitResources::releaseSlot does.
GfxTextureDynamicPalette::~GfxTextureDynamicPalette() = default;

// Only stores the inputs; the device texture changes at the next restoreGpu.
void GfxTextureDynamicPalette::setSource(const std::string& prefix, const f::ImageBuffer* colours, int32_t row) {
    prefix_ = prefix;
    colours_ = colours;
    row_ = row;
}

f::ImageBuffer GfxTextureDynamicPalette::readImage(const std::string& path) const {
    std::vector<uint8_t> bytes;
    // A missing file gives the blank image silently, while one that does not decode is also
    // reported.
    if (!reader_ || !reader_(path, bytes)) return dynTexBlankImage();
    f::ImageBuffer image = f::decodePng(bytes.data(), bytes.size());
    if (image.pixels.empty()) {
        f::reportErrorDetail("Damaged image:", path.c_str());
        return dynTexBlankImage();
    }
    return image;
}

int GfxTextureDynamicPalette::releaseGpu() {
    texture_->releaseHardware();
    return 0;
}

int GfxTextureDynamicPalette::restoreGpu() {
    f::ImageBuffer image = readImage(prefix_ + ".png");
    const f::ImageBuffer mask = readImage(prefix_ + "_mask.png");
    // The result is ignored on purpose of the fallback: when the inputs do not fit, the image is
    // untouched and goes up as painted.
    if (row_ == 1) recolourUnitImage(image, mask, colours_, row_);
    texture_->uploadImage(image, 0);
    return static_cast<int>(texture_->memorySize());
}

}  // namespace kv
