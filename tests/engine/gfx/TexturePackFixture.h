#pragma once

// Drawing tests whose textures, meshes and fonts come from packs written
// for the test: slot 0 (data.bin) and slot 1 (tex_SD/RAW.bin).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/Draw2D.h"
#include "support/PackFixture.h"
#include "support/gfx/GfxTestFixture.h"
#include "tools/lib/ResourcePackWriter.h"

namespace kvtest {

// An image resource: the 6-byte header and the given pixel bytes.
inline std::vector<uint8_t> imageResource(uint16_t width, uint16_t height, uint8_t format, uint8_t flags,
                                          const std::vector<uint8_t>& pixels) {
    // Sized once and filled: growing the 6-byte header by insert trips a
    // false array-bounds warning of GCC 12 in optimised builds.
    std::vector<uint8_t> bytes(6 + pixels.size());
    const uint8_t header[6] = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), format, flags};
    std::memcpy(bytes.data(), header, sizeof header);
    std::copy(pixels.begin(), pixels.end(), bytes.begin() + 6);
    return bytes;
}

// RGBA pixels of one colour.
inline std::vector<uint8_t> solidPixels(int width, int height, uint32_t rgba) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = uint8_t(rgba >> 24);
        pixels[i + 1] = uint8_t(rgba >> 16);
        pixels[i + 2] = uint8_t(rgba >> 8);
        pixels[i + 3] = uint8_t(rgba);
    }
    return pixels;
}

// Pixel (x, y) of a top-down RGBA image as 0xRRGGBBAA.
inline uint32_t pixelAt(const f::ImageBuffer& image, int x, int y) {
    const uint8_t* p = image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

class TexturePackTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        dir_ = std::make_unique<packtest::PackDir>();
    }
    void TearDown() override {
        f::Draw2D::shutdown();
        f::GfxCache::clearAll();
        dir_.reset();
        GfxTest::TearDown();
    }
    // Writes and opens the two packs.
    void openPacks() {
        dir_->write("data.bin", data.build());
        dir_->write("tex_SD/RAW.bin", textures.build());
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0);
    }
    void addTexture(const char* path, const std::vector<uint8_t>& resource) {
        textures.add(path, resource.data(), uint32_t(resource.size()), 0);
    }
    void addData(const char* path, const std::vector<uint8_t>& bytes) {
        data.add(path, bytes.data(), uint32_t(bytes.size()), 0);
    }

    f::ResourcePackWriter data;
    f::ResourcePackWriter textures;
    std::unique_ptr<packtest::PackDir> dir_;
};

}  // namespace kvtest
