#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/image/ImageBuffer.h"

namespace kvtest {

// The box around the pixels of a picture (RGBA, rows top-down) that a kind
// accepts, and how many there are.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    int pixels = 0;
    bool found() const { return pixels > 0; }
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
    float centreX() const { return (x0 + x1) * 0.5f; }
    float centreY() const { return (y0 + y1) * 0.5f; }
};

// Only within the share of the picture given (0..1 from the left and top).
template <class Kind>
PixelBox findPixels(const f::ImageBuffer& image, Kind kind, float left = 0, float top = 0, float right = 1,
                    float bottom = 1)
{
    PixelBox box;
    box.x0 = image.width;
    box.y0 = image.height;
    for (int y = int(top * float(image.height)); y < int(bottom * float(image.height)); ++y) {
        for (int x = int(left * float(image.width)); x < int(right * float(image.width)); ++x) {
            const uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            if (!kind(p))
                continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
            ++box.pixels;
        }
    }
    return box;
}

}  // namespace kvtest
