/*
 * Compares rendered RGBA pictures with golden PNG files, and holds the shrink, crop and PNG
 * helpers for that. A comparison resolves the golden's path, then either rewrites the file, when
 * the environment asks for it, or reads it and counts the pixels outside the tolerance. Failures
 * against a golden leave the actual picture under the build directory, with a difference picture
 * when the sizes match. Pixels are handled as four bytes each in tightly packed rows, which the
 * code marks as format 0.
 */
#include "support/gfx/GoldenImage.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "support/BuildPaths.h"

namespace kvtest {

namespace {

// A trailing slash counts as an empty last part: "a/b/" gives "a/b", while "a/b" gives "a".
std::string parentOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// Needs exactly "1"; unset, empty or "true" all leave the goldens untouched.
bool updatingGoldens() {
    const char* value = std::getenv("KV_UPDATE_GOLDEN");
    return value && std::strcmp(value, "1") == 0;
}

// "engine/gfx/golden/sheet.png" -> "engine_gfx_golden_sheet"
std::string flatName(const std::string& path) {
    std::string name = path;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
    std::replace(name.begin(), name.end(), '/', '_');
    // An absolute path starts with a slash and so with an underscore by now: "/tmp/a.png" ends as
    // "tmp_a".
    name.erase(0, name.find_first_not_of('_'));
    return name;
}

}  // namespace

std::string testsSourceDirectory() { return parentOf(testDataDirectory()); }

std::string buildDirectory() { return parentOf(buildDataDirectory()); }

// Averages each factor x factor block into one pixel, channel by channel. The factor must be at
// least 1. Columns and rows left over by the division are dropped: a width of 10 at factor 4 gives
// 2 columns, and source columns 8 and 9 go unread.
f::ImageBuffer shrinkImage(const f::ImageBuffer& image, int factor) {
    f::ImageBuffer out;
    out.width = image.width / factor;
    out.height = image.height / factor;
    out.format = 0;
    if (!out.allocate())
        return out;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += image.pixels[(size_t(y * factor + dy) * size_t(image.width) + size_t(x * factor + dx)) * 4 + size_t(c)];
                // The division truncates, so a block of 1, 2, 2 and 2 sums to 7 and gives 1.
                out.pixels[(size_t(y) * size_t(out.width) + size_t(x)) * 4 + size_t(c)] = uint8_t(sum / (factor * factor));
            }
        }
    }
    return out;
}

f::ImageBuffer cropImage(const f::ImageBuffer& image, int x, int y, int width, int height) {
    f::ImageBuffer out;
    // The corner is clamped before the size is cut, and the size is not reduced for a negative
    // corner: x = -5 with width 10 takes columns 0 to 9. A corner at or past the far edge leaves
    // no width and returns an empty picture.
    x = std::clamp(x, 0, image.width);
    y = std::clamp(y, 0, image.height);
    out.width = std::min(width, image.width - x);
    out.height = std::min(height, image.height - y);
    out.format = 0;
    if (out.width <= 0 || out.height <= 0 || !out.allocate())
        return f::ImageBuffer();
    for (int row = 0; row < out.height; ++row) {
        const auto* from = image.pixels.data() + (size_t(y + row) * size_t(image.width) + size_t(x)) * 4;
        std::copy(from, from + size_t(out.width) * 4, out.pixels.data() + size_t(row) * size_t(out.width) * 4);
    }
    return out;
}

bool writeRgbaPng(const std::string& path, const f::ImageBuffer& image) {
    // libpng gets a bare pointer below, so the buffer must hold exactly the bytes the dimensions
    // promise.
    if (image.format != 0 || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return false;
    std::error_code ignored;
    // A folder that cannot be created shows up as a failed write, so its error needs no handling
    // here.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr);
    png_image_free(&png);
    return ok != 0;
}

bool readRgbaPng(const std::string& path, f::ImageBuffer& image) {
    image = f::ImageBuffer{};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Set between the two read calls, this makes libpng convert whatever the file stores to four
    // 8-bit channels, matching the buffer allocated below.
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.format = 0;
    if (!image.allocate()) {
        // The begun read still holds libpng's state, which has to be released when the finishing
        // call is not reached.
        png_image_free(&png);
        return false;
    }
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        image = f::ImageBuffer{};
        return false;
    }
    return true;
}

::testing::AssertionResult matchesGolden(const f::ImageBuffer& image, const std::string& path,
                                         GoldenTolerance tolerance) {
    const std::string goldenPath = path.starts_with('/') ? path : testsSourceDirectory() + "/" + path;
    if (image.format != 0 || image.empty()) return ::testing::AssertionFailure() << "no RGBA picture to compare";
    // Comes before any read, so a missing golden can be created and the test passes without a
    // comparison.
    if (updatingGoldens()) {
        if (!writeRgbaPng(goldenPath, image))
            return ::testing::AssertionFailure() << "cannot write golden " << goldenPath;
        std::printf("golden rewritten: %s\n", goldenPath.c_str());
        return ::testing::AssertionSuccess();
    }
    // Uses the path as the caller gave it, flattened, so equal file names in different folders get
    // separate outputs.
    const std::string outBase = buildDirectory() + "/golden-failures/" + flatName(path);
    const std::string actualPath = outBase + ".actual.png";
    f::ImageBuffer golden;
    if (!readRgbaPng(goldenPath, golden)) {
        writeRgbaPng(actualPath, image);
        return ::testing::AssertionFailure() << "golden " << goldenPath << " missing or unreadable; actual picture: "
                                             << actualPath << " (KV_UPDATE_GOLDEN=1 writes it)";
    }
    if (golden.width != image.width || golden.height != image.height) {
        writeRgbaPng(actualPath, image);
        return ::testing::AssertionFailure() << "size " << image.width << "x" << image.height << " differs from golden "
                                             << golden.width << "x" << golden.height << " (" << goldenPath
                                             << "); actual picture: " << actualPath;
    }
    const size_t pixelCount = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // The copy supplies the size and storage; the loop overwrites all its pixels.
    f::ImageBuffer diff = image;
    size_t differing = 0;
    int largest = 0;
    for (size_t i = 0; i < pixelCount; ++i) {
        const uint8_t* a = &image.pixels[i * 4];
        const uint8_t* g = &golden.pixels[i * 4];
        int worst = 0;
        // A pixel is judged by its worst channel, alpha included, not by a sum: differences of 2,
        // 0, 5 and 1 count as 5.
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a[c]) - int(g[c])));
        largest = std::max(largest, worst);
        uint8_t* d = &diff.pixels[i * 4];
        if (worst > tolerance.channel) {
            ++differing;
            d[0] = 255;
            d[1] = d[2] = 0;
        } else {
            // Dividing the sum of three channels by 12 gives a quarter of their average, so white
            // becomes 63 and the red pixels stand out.
            const uint8_t grey = static_cast<uint8_t>((int(a[0]) + int(a[1]) + int(a[2])) / 12);
            d[0] = d[1] = d[2] = grey;
        }
        d[3] = 255;
    }
    // The share is of all pixels and the limit is inclusive: 0.001 of 320 x 180 allows 57.6, so 57
    // differing pixels pass and 58 fail.
    const double allowed = tolerance.differingShare * static_cast<double>(pixelCount);
    if (static_cast<double>(differing) <= allowed) return ::testing::AssertionSuccess();
    const std::string diffPath = outBase + ".diff.png";
    writeRgbaPng(actualPath, image);
    writeRgbaPng(diffPath, diff);
    return ::testing::AssertionFailure() << differing << " of " << pixelCount << " pixels differ from " << goldenPath
                                         << " by more than " << tolerance.channel << " (largest difference "
                                         << largest << "); actual: " << actualPath << ", difference: " << diffPath;
}

}  // namespace kvtest
