#pragma once

#include <string>

namespace f {
struct ImageBuffer;
}

namespace f::Platform {

// Draws a UTF-8 text in the system font, white coverage on zero, into
// image (format 4: one byte a pixel; width rounded up to 8, height to 4,
// a pad of point size / 10 empty rows above the text). Wraps at maxWidth
// points when it is above 0. Returns the drawn width in pixels, or 0 with
// the image untouched when the font or the point size is unusable.
int drawSystemText(const char* utf8, ImageBuffer& image, float pointSize, float maxWidth);

// The font file the system text uses; an empty path restores the default
// search (the bundled DejaVu Sans Bold, then the system's copy).
void setSystemFontPath(const std::string& path);

// The bundle's data directory: its fonts/DejaVuSans-Bold.ttf (the build
// copies it there) comes before the system's copy.
void setSystemFontBundle(const std::string& directory);

}  // namespace f::Platform
