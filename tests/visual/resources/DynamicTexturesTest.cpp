// Side colours on unit textures and textures built from held pixels: the
// recolour arithmetic, its refusals, what reaches the device, damaged files
// and a simulated context loss.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/ShaderDrawing.h"
#include "engine/gfx/Texture.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/resources/DynamicTextures.h"

namespace {

// Checks how a unit picture is repainted from a gradient row through a mask, first on plain pixel
// buffers and then through textures drawn on a headless GL screen. Small flat-coloured images and
// a 256-wide gradient are built in memory, so each expected colour can be worked out by hand. The
// buffer tests call the recolour function directly. The fixture tests store encoded PNGs in a map,
// hand the textures a reader over that map, restore them to the GPU and read back the centre pixel
// of a drawn quad.
f::ImageBuffer dynTexImage(int32_t w, int32_t h, std::array<uint8_t, 4> colour, int32_t format = 0) {
    f::ImageBuffer image;
    image.width = w;
    image.height = h;
    image.format = format;
    image.allocate();
    const int bpp = f::ImageBuffer::bytesPerPixel(format);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = colour[i % size_t(bpp)];
    return image;
}

// Two rows of 256: row 0 black, row 1 column c = (c, 255 - c, 7, 255).
f::ImageBuffer dynTexGradient(int32_t rows = 2) {
    // The fill already sets alpha to 255, so the loop below writes only the three colour bytes of
    // row 1.
    f::ImageBuffer g = dynTexImage(256, rows, {0, 0, 0, 255});
    if (rows > 1)
        for (int c = 0; c < 256; ++c) {
            // Row 1 starts 256 pixels in, so column 100 is pixel 356 and its first byte is at
            // offset 1424.
            uint8_t* p = &g.pixels[size_t(256 + c) * 4];
            p[0] = uint8_t(c);
            p[1] = uint8_t(255 - c);
            p[2] = 7;
        }
    return g;
}

// The luminance picks the gradient column, and the mask weighs that colour against the old one as
// ((255 - mask) * old + mask * new) >> 8. The weights sum to 255 but the shift divides by 256, so
// even a full mask loses a little: grey 100 picks (100, 155, 7) and yields 25500 >> 8 = 99, 39525
// >> 8 = 154 and 1785 >> 8 = 6. Alpha is kept. Mask 0 has to bypass this sum, which would turn (1,
// 2, 3) into (0, 1, 2).
TEST(VisualRecolour, MaskedPixelsTakeTheGradientByLuminance) {
    const f::ImageBuffer gradient = dynTexGradient();
    const struct {
        const char* what;
        std::array<uint8_t, 4> pixel;
        uint8_t mask;
        std::array<int, 4> expected;
    } kCases[] = {
        {"full mask keeps a trace below the gradient", {100, 100, 100, 200}, 255, {99, 154, 6, 200}},
        {"grey v picks column v", {77, 77, 77, 255}, 255, {76, 177, 6, 255}},
        // lum of (200, 0, 0) is 61400 >> 10 = 59.
        {"half mask blends", {200, 0, 0, 10}, 128, {(127 * 200 + 128 * 59) >> 8, (128 * 196) >> 8, (128 * 7) >> 8, 10}},
        {"mask 0 leaves the pixel", {1, 2, 3, 4}, 0, {1, 2, 3, 4}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        f::ImageBuffer image = dynTexImage(2, 2, c.pixel);
        // The mask value sits in the third byte of the pixel; the other bytes are zero, so reading
        // the wrong channel would leave the image unchanged and fail the masked cases.
        const f::ImageBuffer mask = dynTexImage(2, 2, {0, 0, c.mask, 0});
        ASSERT_TRUE(kv::recolourUnitImage(image, mask, &gradient, 1));
        // Offset 4 * 3 is the last pixel of the 2x2 image, which shows that the recolouring runs
        // to the end of the buffer.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(image.pixels[size_t(4 * 3 + k)], c.expected[size_t(k)]) << k;
    }
}

// Each case breaks one precondition: a gradient that contains the requested row, four bytes per
// pixel in both buffers, and a mask as wide and as high as the image. A refusal must come before
// the first write, because the caller then uses the image as it stands.
TEST(VisualRecolour, InputsThatDoNotFitLeaveTheImageAlone) {
    const f::ImageBuffer gradient = dynTexGradient();
    const f::ImageBuffer oneRow = dynTexGradient(1);
    const f::ImageBuffer mask = dynTexImage(4, 4, {0, 0, 255, 0});
    const struct {
        const char* what;
        f::ImageBuffer image;
        f::ImageBuffer mask;
        const f::ImageBuffer* gradient;
    } kCases[] = {
        {"no gradient", dynTexImage(4, 4, {9, 9, 9, 9}), mask, nullptr},
        {"gradient without the row", dynTexImage(4, 4, {9, 9, 9, 9}), mask, &oneRow},
        {"three-byte image", dynTexImage(4, 4, {9, 9, 9, 9}, 1), mask, &gradient},
        {"three-byte mask", dynTexImage(4, 4, {9, 9, 9, 9}), dynTexImage(4, 4, {0, 0, 255, 0}, 1), &gradient},
        {"narrower mask", dynTexImage(4, 4, {9, 9, 9, 9}), dynTexImage(2, 4, {0, 0, 255, 0}), &gradient},
        {"shorter mask", dynTexImage(4, 4, {9, 9, 9, 9}), dynTexImage(4, 2, {0, 0, 255, 0}), &gradient},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // The call works on a copy, so the case's own image remains as the reference for the
        // comparison.
        f::ImageBuffer image = c.image;
        EXPECT_FALSE(kv::recolourUnitImage(image, c.mask, c.gradient, 1));
        EXPECT_EQ(image.pixels, c.image.pixels);
    }
}

class VisualDynamicTextureTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so its failure has
        // to be tested here before graphics are started.
        if (HasFatalFailure()) return;
        startGraphics(0, true);
        gradient = dynTexGradient();
    }
    void TearDown() override {
        // The cache is emptied before the base teardown, while the base fixture is still set up.
        f::GfxCache::clearAll();
        GfxTest::TearDown();
    }
    // The returned function captures the fixture and looks in the map at call time, so it sees
    // files added later but must not outlive the test. An unknown path returns false and leaves
    // the bytes untouched.
    kv::PackFileReader reader() {
        return [this](const std::string& path, std::vector<uint8_t>& bytes) {
            auto it = files.find(path);
            if (it == files.end()) return false;
            bytes.assign(it->second.begin(), it->second.end());
            return true;
        };
    }
    void addPng(const std::string& path, const f::ImageBuffer& image) {
        files[path] = f::encodePng(image.pixels.data(), image.width, image.height, false);
    }
    // The centre of a full-screen quad drawn with the texture (nearest).
    std::array<int, 4> drawn(f::Texture* texture) {
        f::GfxCache::bindTexture(texture, 0);
        f::ShaderI* shader = f::ShaderTable::use(4);
        const f::Matrix4 identity = f::Matrix4::identity();
        shader->setMatrix4(f::kUniformMvp, identity.m);
        f::g_gfxState->setBlendMode(0);
        // Clearing before each draw keeps the colour of an earlier texture from being read back as
        // the result of this one.
        f::gl().ClearColor(0, 0, 0, 0);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        gfxtest::drawQuad(2, 2);
        return gfxtest::pixel(readScreen(), kvtest::HeadlessGl::kWidth / 2, kvtest::HeadlessGl::kHeight / 2);
    }
    std::map<std::string, std::string> files;
    f::ImageBuffer gradient;
};

TEST_F(VisualDynamicTextureTest, PaletteRowsUploadAsPaintedOrRecoloured) {
    addPng("/raw/gfx/unit/unit07.png", dynTexImage(8, 8, {100, 100, 100, 255}));
    addPng("/raw/gfx/unit/unit07_mask.png", dynTexImage(8, 8, {0, 0, 255, 255}));
    kv::GfxTextureDynamicPalette own(reader());
    // Row 0 means the picture as painted: the gradient's row 0 is black, so applying it would
    // darken the grey instead of keeping 100. The source path has no extension; the picture and
    // its mask are found as that path plus ".png" and "_mask.png".
    own.setSource("/raw/gfx/unit/unit07", &gradient, 0);
    // The restore reports the bytes it put on the device, here 8 * 8 pixels of four bytes, or 256.
    EXPECT_EQ(own.restoreGpu(), 8 * 8 * 4);
    EXPECT_EQ(drawn(own.texture()), (std::array<int, 4>{100, 100, 100, 255}));
    kv::GfxTextureDynamicPalette other(reader());
    other.setSource("/raw/gfx/unit/unit07", &gradient, 1);
    other.restoreGpu();
    EXPECT_EQ(drawn(other.texture()), (std::array<int, 4>{99, 154, 6, 255}));
    // Without a gradient the image goes up as painted.
    kv::GfxTextureDynamicPalette plain(reader());
    plain.setSource("/raw/gfx/unit/unit07", nullptr, 1);
    plain.restoreGpu();
    EXPECT_EQ(drawn(plain.texture()), (std::array<int, 4>{100, 100, 100, 255}));
}

TEST_F(VisualDynamicTextureTest, MissingOrDamagedFilesGiveTheBlankImage) {
    // The P after \x89 is not a hex digit, so the escape ends there. The entry is found by the
    // reader but cannot be decoded, which is a different path from a missing file.
    files["/raw/gfx/unit/unit09.png"] = "\x89PNG not really";
    std::vector<std::string> reports;
    // The lambda captures nothing, so it can be passed as a plain function pointer; the list
    // reaches it through the context argument.
    f::AppError::instance().setObserver(
        [](int, const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); },
        &reports);
    kv::GfxTextureDynamicPalette damaged(reader());
    damaged.setSource("/raw/gfx/unit/unit09", &gradient, 1);
    EXPECT_EQ(damaged.restoreGpu(), 256 * 256 * 4);
    // The observer is removed once the restore is done, because the shared error object would
    // otherwise keep a pointer to a local list.
    f::AppError::instance().setObserver(nullptr, nullptr);
    EXPECT_EQ(damaged.texture()->storedWidth, 256);
    EXPECT_EQ(drawn(damaged.texture()), (std::array<int, 4>{0, 0, 0, 0}));
    ASSERT_EQ(reports.size(), 1u);  // the damaged image; the missing mask is silent
    EXPECT_NE(reports[0].find("/raw/gfx/unit/unit09.png"), std::string::npos);
}

TEST_F(VisualDynamicTextureTest, BothKindsSurviveAContextLoss) {
    addPng("/raw/gfx/unit/unit03.png", dynTexImage(4, 4, {200, 40, 40, 255}));
    addPng("/raw/gfx/unit/unit03_mask.png", dynTexImage(4, 4, {0, 0, 255, 255}));
    kv::GfxTextureDynamicPalette palette(reader());
    palette.setSource("/raw/gfx/unit/unit03", &gradient, 1);
    // The palette texture is registered by hand, while the held one is not, yet two items are
    // counted below: the held texture enters the list by itself.
    f::registerDisposable(&palette);
    palette.restoreGpu();
    kv::GfxTextureDynamic held;
    held.setImage(dynTexImage(4, 4, {10, 20, 30, 255}));
    ASSERT_EQ(f::disposableItems().size(), 2u);
    const auto paletteBefore = drawn(palette.texture());
    const auto heldBefore = drawn(held.texture());
    EXPECT_EQ(heldBefore, (std::array<int, 4>{10, 20, 30, 255}));
    // Releasing returns 0, the bytes still on the device, and both textures must then report
    // themselves unloaded. Restoring brings the palette back from its source files and the held
    // texture from the pixels it keeps.
    for (f::GfxCacheDisposableItem* item : f::disposableItems()) EXPECT_EQ(item->releaseGpu(), 0);
    EXPECT_FALSE(palette.texture()->isLoaded());
    EXPECT_FALSE(held.texture()->isLoaded());
    for (f::GfxCacheDisposableItem* item : f::disposableItems()) EXPECT_GT(item->restoreGpu(), 0);
    EXPECT_EQ(drawn(palette.texture()), paletteBefore);
    EXPECT_EQ(drawn(held.texture()), heldBefore);
    // The list stores bare pointers, so the palette must leave it before going out of scope.
    // Releasing the held image takes the other entry out.
    f::unregisterDisposable(&palette);
    held.releaseImage();
    EXPECT_TRUE(f::disposableItems().empty());
    EXPECT_EQ(held.restoreGpu(), 0);  // no pixels, nothing to rebuild
}

}  // namespace
