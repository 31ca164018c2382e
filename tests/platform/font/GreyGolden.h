/*
 * Compares a grey image in memory with a PNG kept beside the test data and returns the outcome as
 * text for the test to print. compareWithGolden drives the other functions: it reads the golden,
 * checks size before pixels, and saves the actual image when they disagree. The build must define
 * KV_TEST_DATA_DIR and KV_BUILD_DATA_DIR, from which the folders are derived.
 */
#pragma once

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Small 8-bit grey goldens of rasterised text: compared within a tolerance,
// rewritten only with KV_UPDATE_GOLDEN=1; on a mismatch the actual image
// lands under the build folder (golden-failures/) for a look.
namespace greygolden {

// pixels must hold width * height bytes, because row y is taken to start at y * width.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom, no padding
};

inline bool writeGreyPng(const std::string& path, const GreyImage& image) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors in the calls below by jumping back to this setjmp, so they share the
    // clean-up with a failed set-up. The null checks come first because png_jmpbuf needs a valid
    // png. Keep objects with destructors out of the code after it, as the jump would skip them.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.pixels.data() + size_t(y) * size_t(image.width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

inline bool readGreyPng(const std::string& path, GreyImage& image) {
    png_image decoded{};
    decoded.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&decoded, path.c_str())) return false;
    // Asks libpng to convert to one byte per pixel whatever the file holds. It must precede
    // PNG_IMAGE_SIZE, which depends on the format.
    decoded.format = PNG_FORMAT_GRAY;
    image.width = int(decoded.width);
    image.height = int(decoded.height);
    image.pixels.assign(PNG_IMAGE_SIZE(decoded), 0);
    if (!png_image_finish_read(&decoded, nullptr, image.pixels.data(), 0, nullptr)) {
        png_image_free(&decoded);
        return false;
    }
    return true;
}

inline std::filesystem::path goldenDirectory() {
    // parent_path drops the last folder name; with a trailing slash on the macro it would drop
    // only the slash.
    return std::filesystem::path(KV_TEST_DATA_DIR).parent_path() / "platform" / "font" / "golden";
}

// Empty when the image matches the golden within tolerance (per pixel) and
// at most maxOff pixels beyond it; otherwise what differs.
inline std::string compareWithGolden(const std::string& name, const GreyImage& actual, int tolerance, int maxOff) {
    const std::filesystem::path golden = goldenDirectory() / (name + ".png");
    const char* update = std::getenv("KV_UPDATE_GOLDEN");
    // Returns before any comparison, so an update run fails only where a golden cannot be written.
    // The folder must already exist.
    if (update && std::string(update) == "1") {
        return writeGreyPng(golden.string(), actual) ? std::string() : "cannot write " + golden.string();
    }
    GreyImage expected;
    std::string fault;
    if (!readGreyPng(golden.string(), expected)) {
        fault = "missing golden " + golden.string();
    } else if (expected.width != actual.width || expected.height != actual.height) {
        // Sizes must agree before the loop below, which uses one index for both images.
        fault = "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", golden " +
                std::to_string(expected.width) + "x" + std::to_string(expected.height);
    } else {
        int off = 0;
        for (size_t i = 0; i < actual.pixels.size(); ++i) {
            // The limit itself passes: with a tolerance of 24, 100 against 124 is fine and 100
            // against 125 counts.
            if (std::abs(int(actual.pixels[i]) - int(expected.pixels[i])) > tolerance) ++off;
        }
        if (off > maxOff) fault = std::to_string(off) + " pixels beyond tolerance";
    }
    if (!fault.empty()) {
        const std::filesystem::path failures = std::filesystem::path(KV_BUILD_DATA_DIR).parent_path() / "golden-failures";
        std::filesystem::create_directories(failures);
        writeGreyPng((failures / (name + ".actual.png")).string(), actual);
        fault += " (actual in " + failures.string() + ")";
    }
    return fault;
}

}  // namespace greygolden
