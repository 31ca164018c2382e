// JPEG streams from the fuzzer: a whole RGBA image (alpha 255) within the
// side cap, or the empty image.
#include "engine/gfx/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const f::ImageBuffer image = f::decodeJpeg(data, size);
    if (image.empty()) return 0;
    if (image.width < 1 || image.height < 1 || image.width > f::kMaxImageSide || image.height > f::kMaxImageSide ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
        abort();
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255) abort();
    return 0;
}
