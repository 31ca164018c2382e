// Font metrics and texts from the fuzzer: the first two bytes split the
// input into a metrics file and a text; reading keeps the table large
// enough for every code it stores and the space, and measuring a text
// never reads past its zero byte.
#include "engine/gfx/BitmapFont.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t split = std::min<size_t>(size - 2, size_t(data[0] | (data[1] << 8)));
    const uint8_t* metrics = data + 2;
    f::BitmapFont font;
    std::vector<f::FontGlyph> table;
    f::FontMetricsHeader header;
    if (font.readMetrics(metrics, split, header, table)) {
        if (table.size() < 33 || table.size() < size_t(header.highestCode) + 1) abort();
        font.header = header;
        font.glyphs = table;
    } else {
        font.glyphs.assign(128, f::FontGlyph{});
        font.header.highestCode = 127;
    }
    // The text as its own allocation, so reading past its end is caught.
    const std::string text(reinterpret_cast<const char*>(metrics + split), size - 2 - split);
    const float width = font.measureText(text.c_str(), 1, 1);
    if (std::isnan(width)) abort();
    return 0;
}
