#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gfx/Draw2D.h"
#include "engine/ui/UIWidgets.h"

namespace f {

class BitmapFont;

// Breaks text into lines no wider than maxWidth at glyph scale `scale`:
// at the last blank that fits, else before the code point that overflows;
// line feeds end lines. Colour and icon pairs are stepped over as the font
// measures them. At most capacity lines are kept (the rest are dropped);
// returns the count. Offsets stop at 65535 bytes (the line record's range).
int32_t wrapLines(const BitmapFont& font, const char* text, UINodeItemText::Line* lines, int32_t capacity,
                  float scale, float maxWidth);

// The text area's layout: paragraphs at line feeds, words between blanks,
// slashes and line feeds, greedy filling up to limit, over-long words cut by
// code points. Returns (widest line, total height).
Size2 layoutTextArea(const BitmapFont& font, const std::string& text, float sx, float sy, float limit,
                     std::vector<UINodeItemTextArea::Line>& lines);

}  // namespace f
