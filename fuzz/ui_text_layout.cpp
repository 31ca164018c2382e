// Line wrapping and the text-area layout from the fuzzer: any bytes, any
// width. The first byte picks the width; lines stay inside the text and
// within their capacity.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gfx/BitmapFont.h"
#include "engine/ui/UITextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static f::BitmapFont font;
    if (font.glyphs.empty()) {
        font.glyphs.assign(200, f::FontGlyph{});
        for (size_t i = 0; i < font.glyphs.size(); ++i) {
            font.glyphs[i].advance = static_cast<int16_t>(i % 13 + 1);
        }
        font.header.lineHeight = 20;
    }
    if (size == 0) {
        return 0;
    }
    const float width = static_cast<float>(data[0]) * 2.0f - 8.0f;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<f::UINodeItemText::Line> lines(15);
    const int32_t n = f::wrapLines(font, text.c_str(), lines.data(), 15, 1.0f, width);
    if (n < 0 || n > 15) {
        std::abort();
    }
    for (int32_t i = 0; i < n; ++i) {
        if (size_t(lines[i].start) + lines[i].length > text.size()) {
            std::abort();
        }
    }
    std::vector<f::UINodeItemTextArea::Line> area;
    const f::Size2 laid = f::layoutTextArea(font, text, 1.0f, 1.0f, width, area);
    if (!(laid.h >= 0.0f) || area.size() > text.size() * 2 + 2) {
        std::abort();
    }
    return 0;
}
