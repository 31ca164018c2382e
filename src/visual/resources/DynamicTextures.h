#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/GfxDisposable.h"
#include "platform/image/ImageBuffer.h"

namespace f {
class Texture;
}

namespace kv {

// Recolours the masked pixels of a unit image with row `row` of the
// player-colour gradient (256 colours a row): lum = (307 R + 604 G + 113 B)
// >> 10 picks the column, the mask's third byte m blends ((255 - m) I + m c)
// >> 8, alpha kept. False, image untouched, when the inputs do not fit: no
// gradient, an image, mask or gradient that is not 4 bytes a pixel, a mask
// narrower or shorter than the image, or a gradient without that row.
bool recolourUnitImage(f::ImageBuffer& image, const f::ImageBuffer& mask, const f::ImageBuffer* colours, int32_t row);

// Reads a file's bytes from the data packs (slot 0); false when missing.
using PackFileReader = std::function<bool(const std::string& path, std::vector<uint8_t>& bytes)>;
PackFileReader packSlot0Reader();

// A texture made from pixels the program holds: it keeps them, so a lost
// context rebuilds it.
class GfxTextureDynamic final : public f::GfxCacheDisposableItem {
public:
    GfxTextureDynamic();
    ~GfxTextureDynamic() override;
    GfxTextureDynamic(const GfxTextureDynamic&) = delete;
    GfxTextureDynamic& operator=(const GfxTextureDynamic&) = delete;

    // Takes the pixels, registers as disposable and uploads (clamped).
    void setImage(f::ImageBuffer image);
    // Unregisters, drops the device copy and the pixels.
    void releaseImage();
    int releaseGpu() override;
    int restoreGpu() override;

    f::Texture* texture() const { return texture_.get(); }
    const f::ImageBuffer& image() const { return image_; }

private:
    f::ImageBuffer image_;
    std::unique_ptr<f::Texture> texture_;
    bool registered_ = false;
};

// A unit texture in a side's colours, rebuilt from its two PNGs (prefix +
// ".png", prefix + "_mask.png") on every restore; no pixels stay in memory.
class GfxTextureDynamicPalette final : public f::GfxCacheDisposableItem {
public:
    explicit GfxTextureDynamicPalette(PackFileReader reader = packSlot0Reader());
    ~GfxTextureDynamicPalette() override;
    GfxTextureDynamicPalette(const GfxTextureDynamicPalette&) = delete;
    GfxTextureDynamicPalette& operator=(const GfxTextureDynamicPalette&) = delete;

    // `colours` is not owned and must outlive the texture (null: uploaded as
    // painted). Row 0 keeps the painted colours, row 1 recolours.
    void setSource(const std::string& prefix, const f::ImageBuffer* colours, int32_t row);
    int releaseGpu() override;
    int restoreGpu() override;

    f::Texture* texture() const { return texture_.get(); }
    int32_t row() const { return row_; }
    const std::string& prefix() const { return prefix_; }

private:
    f::ImageBuffer readImage(const std::string& path) const;

    PackFileReader reader_;
    std::string prefix_;
    const f::ImageBuffer* colours_ = nullptr;
    int32_t row_ = 0;
    std::unique_ptr<f::Texture> texture_;
};

}  // namespace kv
