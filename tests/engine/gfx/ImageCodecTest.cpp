// PNG and JPEG decoding of every colour type the library expands, writing
// with the row flip, and damaged files giving the empty image.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/gfx/ImageCodec.h"

namespace {

// Builds PNG and JPEG files in memory with libpng and libjpeg and checks that the engine's
// decoders turn them into four-byte RGBA rows. A PngSpec holds rows already packed as the format
// stores them; makePng() wraps them in a file, so colour types are tested independently of the
// engine's own encoder. That encoder is then checked by a round trip through the decoder. Cut or
// altered files must end in an empty image and not in a partly filled one.
struct PngSpec {
    int colorType;
    int bitDepth;
    bool interlaced;
    std::vector<uint8_t> rows;  // packed rows as the format stores them
    int width, height;
    // Left empty, no palette chunk is written; the palette colour type needs one.
    std::vector<png_color> palette;
    // One alpha byte per palette entry from the first on. A shorter list leaves the remaining
    // entries opaque.
    std::vector<uint8_t> transparency;
};

// libpng hands the file over in pieces and calls this many times, so the data is appended. The io
// pointer is the string given to png_set_write_fn().
void codecAppend(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}
// Nothing is buffered, but a function is still supplied: with null, libpng falls back to its
// default flush, which takes the io pointer for a FILE.
void codecFlush(png_structp) {}

// Writes a PNG of any colour type with libpng itself.
std::string makePng(const PngSpec& recipe) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports an error by jumping back here. The write
    // structures are freed and the empty string tells the caller.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, codecAppend, codecFlush);
    // The header comes first because libpng checks the palette and transparency that follow
    // against its colour type and bit depth.
    png_set_IHDR(png, info, recipe.width, recipe.height, recipe.bitDepth, recipe.colorType,
                 recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!recipe.palette.empty()) png_set_PLTE(png, info, recipe.palette.data(), int(recipe.palette.size()));
    if (!recipe.transparency.empty())
        png_set_tRNS(png, info, recipe.transparency.data(), int(recipe.transparency.size()), nullptr);
    png_write_info(png, info);
    // The row length is taken from the data and not from width and depth: one 16-bit RGB pixel
    // gives 6 bytes, the 3 x 3 interlaced picture 9 / 3 = 3.
    const size_t stride = recipe.rows.size() / size_t(recipe.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < recipe.height; ++y) rows.push_back(const_cast<png_bytep>(recipe.rows.data() + stride * size_t(y)));
    // Takes whole rows even for an interlaced file and makes the Adam7 passes itself, which is why
    // the specs list their rows in plain order.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> pixelsOf(const f::ImageBuffer& image) { return image.pixels; }

TEST(ImageCodec, PngColourTypesDecodeToRgba) {
    struct Case {
        const char* what;
        PngSpec recipe;
        std::vector<uint8_t> rgba;
    };
    // Some values need working out. 0xC0 holds one 2-bit sample in its top bits, 3 of at most 3,
    // which widens to 255. A 16-bit 0x1234 becomes 0x12. The transparent palette lists one alpha,
    // 40, for two colours, so the second gets 255.
    const Case cases[] = {
        {"RGB gets alpha 255", {PNG_COLOR_TYPE_RGB, 8, false, {10, 20, 30, 40, 50, 60}, 2, 1, {}, {}},
         {10, 20, 30, 255, 40, 50, 60, 255}},
        {"RGBA keeps alpha", {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, {}, {}},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"grey spreads to R = G = B", {PNG_COLOR_TYPE_GRAY, 8, false, {0, 77}, 2, 1, {}, {}},
         {0, 0, 0, 255, 77, 77, 77, 255}},
        {"grey with alpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {9, 100}, 1, 1, {}, {}}, {9, 9, 9, 100}},
        {"2-bit grey widens", {PNG_COLOR_TYPE_GRAY, 2, false, {0xC0}, 1, 1, {}, {}}, {255, 255, 255, 255}},
        {"16-bit keeps the high byte", {PNG_COLOR_TYPE_RGB, 16, false, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}, 1, 1, {}, {}},
         {0x12, 0xAB, 0xFF, 255}},
        {"palette with transparency",
         {PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1}, 2, 1, {{200, 0, 0}, {0, 0, 200}}, {40}},
         {200, 0, 0, 40, 0, 0, 200, 255}},
        {"palette without transparency", {PNG_COLOR_TYPE_PALETTE, 8, false, {1}, 1, 1, {{1, 2, 3}, {4, 5, 6}}, {}},
         {4, 5, 6, 255}},
        {"interlaced", {PNG_COLOR_TYPE_GRAY, 8, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 3, {}, {}},
         {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255, 5, 5, 5, 255, 6, 6, 6, 255,
          7, 7, 7, 255, 8, 8, 8, 255, 9, 9, 9, 255}},
    };
    for (const Case& c : cases) {
        const std::string file = makePng(c.recipe);
        // An empty file means that the writer failed, which must not be blamed on the decoder.
        ASSERT_FALSE(file.empty()) << c.what;
        const f::ImageBuffer image = f::decodePng(file.data(), file.size());
        EXPECT_EQ(image.width, c.recipe.width) << c.what;
        EXPECT_EQ(image.height, c.recipe.height) << c.what;
        EXPECT_EQ(image.format, 0) << c.what;
        EXPECT_EQ(pixelsOf(image), c.rgba) << c.what;
    }
}

TEST(ImageCodec, WrittenPngRoundTripsAndFlipsRows) {
    const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The process id keeps test runs going on at the same time from writing over each other's
    // file.
    const std::string path = (std::filesystem::temp_directory_path() / ("kv_codec_" + std::to_string(::getpid()) + ".png")).string();
    ASSERT_EQ(f::writePng(path.c_str(), pixels, 2, 2, true), 0);
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed as soon as it is read, so a failing check below leaves no file behind.
    std::filesystem::remove(path);
    const f::ImageBuffer flipped = f::decodePng(file.data(), file.size());
    // The rows change places, while the pixels inside a row keep their order and their channels.
    EXPECT_EQ(pixelsOf(flipped), (std::vector<uint8_t>{9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}));
    const std::string straight = f::encodePng(pixels, 2, 2, false);
    EXPECT_EQ(pixelsOf(f::decodePng(straight.data(), straight.size())), std::vector<uint8_t>(pixels, pixels + 16));
    // Failures are told apart.
    EXPECT_EQ(f::writePng("/nonexistent-dir/x.png", pixels, 2, 2, false), -1);
    // -8 answers arguments that cannot describe a picture, here null pixels and a width of 0, as
    // against -1 for a path that cannot be opened.
    EXPECT_EQ(f::writePng(path.c_str(), nullptr, 2, 2, false), -8);
    EXPECT_EQ(f::writePng(path.c_str(), pixels, 0, 2, false), -8);
}

TEST(ImageCodec, DamagedPngGivesTheEmptyImage) {
    const uint8_t pixels[4 * 8 * 8] = {};
    const std::string good = f::encodePng(pixels, 8, 8, false);
    ASSERT_FALSE(good.empty());
    std::vector<std::string> bad;
    // The cuts fall in different parts: 4 is inside the 8-byte signature, 20 inside the header's
    // data, 40 inside the next chunk's header, the half inside the body. The end chunk takes 12
    // bytes, so dropping 13 also takes the last byte of the chunk before it.
    for (size_t cut : {size_t(4), size_t(20), size_t(40), good.size() / 2, good.size() - 13}) bad.push_back(good.substr(0, cut));
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x55;  // a CRC or inflate error
    bad.push_back(flipped);
    // A header announcing 5000 x 5000.
    std::string huge = good;
    // Width and height are big-endian numbers at bytes 16 and 20 of a PNG, and 0x1388 is 5000.
    huge[16] = 0, huge[17] = 0, huge[18] = 0x13, huge[19] = char(0x88);
    huge[20] = 0, huge[21] = 0, huge[22] = 0x13, huge[23] = char(0x88);
    bad.push_back(huge);
    bad.push_back(std::string("not a png at all"));
    for (const std::string& file : bad) {
        const f::ImageBuffer image = f::decodePng(file.data(), file.size());
        EXPECT_TRUE(image.empty()) << file.size();
        // The size must be cleared as well, or a caller could trust dimensions that have no pixels
        // behind them.
        EXPECT_EQ(image.width, 0);
    }
    // The length claims 100 bytes, so the null pointer itself has to be noticed before anything is
    // read.
    EXPECT_TRUE(f::decodePng(nullptr, 100).empty());
}

// A JPEG of one colour, written with libjpeg in the given colour space.
std::vector<uint8_t> makeJpeg(int width, int height, J_COLOR_SPACE space, const uint8_t* sample) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // Set before the compressor is created, since creating it can already report errors through
    // this handler.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate the memory, which then belongs to the
    // caller and is released with free() below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = space == JCS_GRAYSCALE ? 1 : 3;
    info.in_color_space = space;
    // The defaults depend on the input colour space, so that is set first, and they overwrite the
    // quality, so that comes after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * size_t(info.input_components));
    for (size_t i = 0; i < row.size(); ++i) row[i] = sample[i % size_t(info.input_components)];
    // Writing a scanline advances next_scanline, which is what ends the loop; the same row serves
    // each time.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied after the finish call, which flushes the last bytes and sets the final buffer and
    // size.
    std::vector<uint8_t> out(buffer, buffer + size);
    free(buffer);
    return out;
}

TEST(ImageCodec, JpegColourAndGreyDecodeToRgba) {
    const uint8_t orange[3] = {240, 120, 20};
    const uint8_t grey[1] = {90};
    const std::vector<uint8_t> colour = makeJpeg(16, 8, JCS_RGB, orange);
    // 9 x 5 is no multiple of JPEG's 8-pixel blocks, so the decoder has to drop the padding at the
    // right and bottom.
    const std::vector<uint8_t> mono = makeJpeg(9, 5, JCS_GRAYSCALE, grey);
    const f::ImageBuffer a = f::decodeJpeg(colour.data(), colour.size());
    ASSERT_EQ(a.width, 16);
    ASSERT_EQ(a.height, 8);
    ASSERT_EQ(a.pixels.size(), 16u * 8u * 4u);
    // JPEG rounds in its colour conversion and its transform even at quality 100, so the colours
    // are compared within a few steps. Alpha is not stored in the file and must be exact.
    EXPECT_NEAR(a.pixels[0], 240, 3);
    EXPECT_NEAR(a.pixels[1], 120, 3);
    EXPECT_NEAR(a.pixels[2], 20, 3);
    EXPECT_EQ(a.pixels[3], 255);
    // Greyscale arrives as one byte a pixel: converted, never read as three.
    const f::ImageBuffer b = f::decodeJpeg(mono.data(), mono.size());
    ASSERT_EQ(b.width, 9);
    ASSERT_EQ(b.pixels.size(), 9u * 5u * 4u);
    // Looks at the last pixel, which would be wrong or left unwritten if the one-byte rows were
    // not widened over the whole picture.
    const size_t last = b.pixels.size() - 4;
    EXPECT_NEAR(b.pixels[last], 90, 2);
    EXPECT_EQ(b.pixels[last], b.pixels[last + 1]);
    EXPECT_EQ(b.pixels[last], b.pixels[last + 2]);
    EXPECT_EQ(b.pixels[last + 3], 255);

    // Cutting 3 bytes takes the two-byte end marker and one byte of picture data. libjpeg by
    // itself just warns about a file that ends early and pads the picture, so the decoder has to
    // treat that as a failure.
    for (size_t cut : {size_t(2), size_t(30), colour.size() / 2, colour.size() - 3}) {
        const f::ImageBuffer broken = f::decodeJpeg(colour.data(), cut);
        EXPECT_TRUE(broken.empty()) << cut;
    }
}

}  // namespace
