#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace f {

// A plain pixel record: what a render target's read-back, an image decoder and
// the system-text rasteriser hand to whoever uploads or stores the pixels.
// Format ids are the texture format ids (0 RGBA8, 1 RGB8, 2 RGBA8, 3 two bytes,
// 4 one byte, 5 two bytes). A default record is all zero with no pixels.
struct ImageBuffer {
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    std::vector<uint8_t> pixels;

    // Bytes per pixel of a format id; unknown ids count as four.
    static int bytesPerPixel(int32_t format);

    // The largest buffer allocate hands out (256 MiB): a size beyond it is a
    // corrupt or hostile header, not an image this client can show.
    static constexpr size_t kMaxBytes = size_t(1) << 28;

    // Sizes the pixel buffer (zeroed) for width x height in the record's
    // format. A negative or oversized size leaves an empty record (width,
    // height 0, no pixels) and returns false.
    bool allocate();

    size_t byteSize() const { return pixels.size(); }
    bool empty() const { return pixels.empty(); }
    void reset();
};

}  // namespace f
