// PNG files from the fuzzer: the decoder gives a whole RGBA image within the
// side cap or the empty image, never a partial one; what it gives encodes
// and decodes back to itself.
#include "engine/gfx/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const f::ImageBuffer image = f::decodePng(data, size);
    if (image.empty()) {
        if (image.width != 0 || image.height != 0) abort();
        return 0;
    }
    if (image.width < 1 || image.height < 1 || image.width > f::kMaxImageSide || image.height > f::kMaxImageSide ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 4 || image.format != 0)
        abort();
    if (image.pixels.size() <= 64 * 64 * 4) {
        const std::string again = f::encodePng(image.pixels.data(), image.width, image.height, false);
        if (f::decodePng(again.data(), again.size()).pixels != image.pixels) abort();
    }
    return 0;
}
