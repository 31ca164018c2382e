#pragma once

// A system-text rasteriser for tests: a box per byte, so pictures do not
// depend on the FreeType version.
#include <algorithm>
#include <string>

#include "platform/image/ImageBuffer.h"

namespace uitest {

inline int g_uiBoxRenders = 0;

// 10 x 16 pixels per byte (a box in each cell); wraps at maxWidth.
inline int uiBoxRasteriser(const char* utf8, f::ImageBuffer& image, float pointSize, float maxWidth)
{
    ++g_uiBoxRenders;
    const int n = static_cast<int>(std::string(utf8).size());
    if (n == 0 || pointSize <= 0) {
        return 0;
    }
    const int perLine = maxWidth > 0 ? std::max(1, static_cast<int>(maxWidth) / 10) : n;
    const int lines = (n + perLine - 1) / perLine;
    image.format = 4;
    image.width = (std::min(n, perLine) * 10 + 7) / 8 * 8;
    image.height = lines * 16;
    image.allocate();
    for (int i = 0; i < n; ++i) {
        const int cx = (i % perLine) * 10, cy = (i / perLine) * 16;
        for (int y = 2; y < 14; ++y) {
            for (int x = 1; x < 9; ++x) {
                image.pixels[static_cast<size_t>((cy + y) * image.width + cx + x)] = 255;
            }
        }
    }
    return std::min(n, perLine) * 10;
}

}  // namespace uitest
