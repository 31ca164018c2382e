#pragma once

#include <string>
#include <string_view>

namespace f {
struct ImageBuffer;
}

// The system-font rasteriser behind f::Platform::drawSystemText: FreeType
// at 72 dpi, so a point is a pixel. Lays out with kerning and word wrap; no
// script shaping or reordering (FreeType alone).
class FontUtil {
public:
    // Point sizes outside (0, 400] or NaN are refused.
    static constexpr float kMaxPointSize = 400.0f;
    // Wrapped text keeps the lines that end within this height.
    static constexpr int kMaxWrappedHeight = 400;
    // An unwrapped text is cut at this size, so memory stays bounded.
    static constexpr int kMaxSingleLineExtent = 4096;

    struct Size {
        int width = 0;
        int height = 0;
    };

    static int drawText(std::string_view utf8, f::ImageBuffer& image, float pointSize, float maxWidth);
    // The size drawText lays the text out in (before the pad and the zero
    // to one rule), or false when the font or size is unusable.
    static bool measure(std::string_view utf8, float pointSize, float maxWidth, Size& size);
    // The point size the font is opened at, or 0 when refused.
    static int wholePointSize(float pointSize);
    static int padRows(float pointSize);

    static void setFontPath(const std::string& path);
    static void setBundleDirectory(const std::string& directory);
    // The font file in use ("" when none could be opened).
    static std::string fontPath();
    // Whether the font has a glyph for the code point.
    static bool hasGlyph(char32_t codepoint);
};
