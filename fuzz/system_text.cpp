// Outside text (player names, chat) through the system-font rasteriser: any
// bytes, size and width give either nothing or an image of the promised
// layout, zero outside the text.
#include "platform/font/FontUtil.h"
#include "platform/font/SystemText.h"
#include "platform/image/ImageBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > 1024) return 0;
    float pointSize = 0;
    float maxWidth = 0;
    std::memcpy(&pointSize, data, 4);
    std::memcpy(&maxWidth, data + 4, 4);
    // Mostly sizes a game uses, sometimes the raw bits.
    if (data[0] & 1) pointSize = float(data[1] % 64);
    if (data[2] & 1) maxWidth = float(data[3]) * 2.0f;
    const std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
    f::ImageBuffer image;
    const int width = f::Platform::drawSystemText(text.c_str(), image, pointSize, maxWidth);
    if (width == 0) {
        if (!image.empty()) abort();
        return 0;
    }
    if (image.format != 4 || image.width % 8 != 0 || image.height % 4 != 0) abort();
    if (width > image.width || width > FontUtil::kMaxSingleLineExtent) abort();
    if (image.byteSize() != size_t(image.width) * size_t(image.height)) abort();
    const int pad = FontUtil::padRows(pointSize);
    for (int y = 0; y < image.height; ++y) {
        for (int x = y < pad ? 0 : width; x < image.width; ++x) {
            if (image.pixels[size_t(y) * size_t(image.width) + size_t(x)] != 0) abort();
        }
    }
    return 0;
}
