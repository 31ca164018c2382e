#pragma once

// A bitmap font without textures for layout tests: every code below 128 is
// 10 units wide at scale 1, no letter spacing, lines 20 high.
#include "engine/gfx/BitmapFont.h"

namespace uitest {

inline void makeMonospaceFont(f::BitmapFont& font)
{
    font.glyphs.assign(128, f::FontGlyph{});
    for (f::FontGlyph& g : font.glyphs) {
        g.advance = 10;
    }
    font.spacing = 0;
    font.header.lineHeight = 20;
}

}  // namespace uitest
