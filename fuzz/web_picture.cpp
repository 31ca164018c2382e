// Downloaded pictures from the fuzzer: PNG and JPEG decoding refuses damaged
// and oversized pictures without ending the process.
#include "online/web/ImageCache.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    f::ImageBuffer image;
    if (kv::Online::ImageCache::decodePicture(data, size, image)) {
        if (image.width <= 0 || image.height <= 0 || image.width > kv::Online::ImageCache::kMaxSide ||
            image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
            __builtin_trap();
        }
    }
    return 0;
}
