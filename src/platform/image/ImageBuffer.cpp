#include "platform/image/ImageBuffer.h"

namespace f {

int ImageBuffer::bytesPerPixel(int32_t format) {
    switch (format) {
    case 0: return 4;
    case 1: return 3;
    case 2: return 4;
    case 3: return 2;
    case 4: return 1;
    case 5: return 2;
    default: return 4;
    }
}

bool ImageBuffer::allocate() {
    if (width < 0 || height < 0) {
        reset();
        return false;
    }
    // 64-bit product of two 31-bit values and at most four bytes cannot wrap.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel(format));
    if (bytes > kMaxBytes) {
        reset();
        return false;
    }
    pixels.assign(size_t(bytes), 0);
    return true;
}

void ImageBuffer::reset() {
    width = 0;
    height = 0;
    pixels.clear();
    pixels.shrink_to_fit();
}

}  // namespace f
