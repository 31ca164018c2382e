/*
 * Works out the byte size of one image level from its format id, and the length of a full mip
 * chain, by arithmetic alone.
 */
#include "engine/gfx/TextureFormat.h"

#include <algorithm>

namespace f {

size_t textureByteSize(int32_t format, int32_t width, int32_t height) {
    if (width < 0 || height < 0) return 0;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // Sides in 4-pixel blocks, rounded up and at least one: 5 x 4 in format 7 is 2 x 1 blocks, 32
    // bytes.
    const size_t bw = std::max<size_t>(1, (w + 3) / 4), bh = std::max<size_t>(1, (h + 3) / 4);
    // Formats 13 to 16 count at least two blocks a side, so 4 x 4 in format 13 takes 16 bytes.
    const size_t pw = std::max<size_t>(bw, 2), ph = std::max<size_t>(bh, 2);
    switch (format) {
        case 0: return w * h * 4;
        case 1: return w * h * 3;
        case 2: return w * h / 2;
        case 3:
        case 5: return bw * bh * 32;
        case 4: return w * h;
        case 6: case 9: case 10: case 18: case 19: return bw * bh * 8;
        case 7: case 8: case 11: case 12: case 20: return bw * bh * 16;
        case 13: case 14: return pw * ph * 4;
        case 15: case 16: return pw * ph * 8;
        default: return 0;
    }
}

int32_t mipmapLevelCount(int32_t width, int32_t height) {
    // Significant bits of the larger side, by a nibble table after narrowing
    // by 16, 8 and 4 bits.
    static const int32_t kBits[16] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
    // Negative sides count as 0. For 300, the shift by 8 leaves 1, giving 8 + 1 = 9 levels.
    uint32_t m = static_cast<uint32_t>(std::max(std::max(width, height), 0));
    int32_t count = 0;
    if (m >> 16) { m >>= 16; count += 16; }
    if (m >> 8) { m >>= 8; count += 8; }
    if (m >> 4) { m >>= 4; count += 4; }
    return count + kBits[m];
}

}  // namespace f
