#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/image/ImageBuffer.h"

namespace kvtest {

// How far a rendering may stray from its golden picture.
struct GoldenTolerance {
    int channel = 2;              // largest per-channel difference (of 255) that still matches
    double differingShare = 0.0;  // share of pixels (0..1) allowed beyond `channel`
};

// Compares an RGBA image (format 0, rows top-down) with the golden PNG at
// `path`, relative to the tests folder of the source tree (for example
// "engine/gfx/golden/contact_sheet.png"; an absolute path is taken as it
// stands); goldens live beside the tests that use them. On a mismatch the actual picture and a difference picture (red
// where pixels differ, a faded copy elsewhere) are written under the build
// folder's "golden-failures/", and the message gives their paths, the number
// of differing pixels and the largest difference. With KV_UPDATE_GOLDEN=1 in
// the environment the golden is rewritten instead (never in CI).
::testing::AssertionResult matchesGolden(const f::ImageBuffer& image, const std::string& path,
                                         GoldenTolerance tolerance = {});

// An RGBA image shrunk by a whole factor, each pixel the mean of its
// square (the last partial row and column dropped); goldens of large
// screens are kept small.
f::ImageBuffer shrinkImage(const f::ImageBuffer& image, int factor);

// The part of an RGBA image inside the rectangle (clipped to the image;
// empty when nothing is left): a small golden of one detail of a screen.
f::ImageBuffer cropImage(const f::ImageBuffer& image, int x, int y, int width, int height);

// RGBA PNG files (format 0 records), for goldens and failure pictures.
bool writeRgbaPng(const std::string& path, const f::ImageBuffer& image);
bool readRgbaPng(const std::string& path, f::ImageBuffer& image);

// The source tree's tests folder and the build folder.
std::string testsSourceDirectory();
std::string buildDirectory();

}  // namespace kvtest
