// kv_fonttool IN.json OUT
// Renders a bitmap font with FreeType: the glyph atlas (an image resource,
// RGBA white with the coverage as alpha) or, when OUT ends in ".fm", its
// metrics file. Input:
//   {"font": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
//    "pixelSize": 18, "outline": 0, "first": 32, "last": 255,
//    "atlasWidth": 256, "metricScale": 2, "extra": [8364]}
// "extra" adds single codes above "last" (the euro sign, typographic quotes,
// the French ligatures); the metrics' highest code is then the largest of
// them. "outline" > 0 strokes every glyph with that radius in pixels (the outline
// layer). Metrics are in atlas pixels times metricScale (the texture scale
// the game draws the atlas with). The same input gives the same bytes.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/lib/ImageResourceWriter.h"
#include "tools/lib/ToolFiles.h"

namespace {

// Renders the requested character codes with FreeType, packs the bitmaps into an atlas and writes
// either the atlas image or its metrics. renderGlyph fills everything in a RenderedGlyph but x and
// y, which the packing in main sets afterwards. The coverage is a copy, so FreeType can be closed
// before packing starts. Image and metrics come from two separate runs that repeat the same
// layout, so both need the same input for the texture coordinates to fit the picture.
struct RenderedGlyph {
    uint32_t code = 0;
    int32_t width = 0, height = 0, left = 0, top = 0, advance = 0;
    std::vector<uint8_t> coverage;
    int32_t x = 0, y = 0;
};

// Writes the low byte first and drops everything above 16 bits.
void fontPut16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void fontPutFloat(std::vector<uint8_t>& out, float v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

// Returns false when the font has no glyph for the code or FreeType reports an error; the caller
// then leaves the code out. The output is untouched in that case. A blank glyph such as the space
// succeeds with an empty bitmap and still carries its advance.
bool renderGlyph(FT_Face face, FT_Stroker stroker, uint32_t code, RenderedGlyph& out) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return false;
    // The last argument lets FreeType free the old glyph and put the stroked one in its place. The
    // bitmap conversion below does the same, so one FT_Done_Glyph is enough on either path.
    if (stroker) FT_Glyph_Stroke(&glyph, stroker, 1);
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
    out.code = code;
    out.width = int32_t(bitmap->bitmap.width);
    out.height = int32_t(bitmap->bitmap.rows);
    out.left = bitmap->left;
    out.top = bitmap->top;
    // The advance comes from the face's slot in 1/64 pixels, so stroking does not widen it: 1150 /
    // 64 = 17.97 gives 18.
    out.advance = int32_t(std::lround(double(face->glyph->advance.x) / 64.0));
    out.coverage.resize(size_t(out.width) * size_t(out.height));
    // FreeType's rows may be padded, so each is copied by its pitch into rows of exactly width
    // bytes.
    for (int32_t y = 0; y < out.height; ++y)
        std::memcpy(out.coverage.data() + size_t(y) * size_t(out.width),
                    bitmap->bitmap.buffer + ptrdiff_t(y) * bitmap->bitmap.pitch, size_t(out.width));
    FT_Done_Glyph(glyph);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv_fonttool IN.json OUT\n");
        return 2;
    }
    Json::Value root;
    if (!kv::readToolJson("kv_fonttool", argv[1], root)) return 1;
    const std::string fontPath = root.get("font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf").asString();
    const int32_t pixelSize = root.get("pixelSize", 18).asInt();
    const double outline = root.get("outline", 0.0).asDouble();
    const uint32_t first = root.get("first", 32).asUInt(), rangeLast = root.get("last", 255).asUInt();
    const int32_t atlasWidth = root.get("atlasWidth", 256).asInt();
    const int32_t metricScale = root.get("metricScale", 2).asInt();
    std::vector<uint32_t> extra;
    bool extraOk = root.get("extra", Json::Value(Json::arrayValue)).isArray();
    for (const Json::Value& code : root.get("extra", Json::Value(Json::arrayValue))) {
        // Extra codes must rise strictly, starting above "last". With last = 255, [339, 8364] is
        // accepted and [8364, 339] is not. This keeps the codes free of duplicates and makes the
        // final one the highest. One bad code spoils the whole list.
        extraOk = extraOk && code.isUInt() && code.asUInt() > rangeLast && code.asUInt() <= 65535 &&
                  (extra.empty() || code.asUInt() > extra.back());
        if (extraOk) extra.push_back(code.asUInt());
    }
    const uint32_t last = extra.empty() ? rangeLast : extra.back();
    // Codes stop at 65535 because the metrics store them in 16 bits.
    if (pixelSize < 4 || pixelSize > 128 || first > rangeLast || rangeLast > 65535 || !extraOk || atlasWidth < 16 ||
        atlasWidth > 4096 || metricScale < 1 || outline < 0 || outline > 8) {
        std::fprintf(stderr, "kv_fonttool: %s: values out of range (\"extra\" rises above \"last\")\n", argv[1]);
        return 1;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "kv_fonttool: cannot open the font %s\n", fontPath.c_str());
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    FT_Stroker stroker = nullptr;
    if (outline > 0) {
        FT_Stroker_New(library, &stroker);
        // The radius is given in 1/64 pixels, so an outline of 1.5 becomes 96. Without an outline
        // the stroker stays null and renderGlyph skips the stroke.
        FT_Stroker_Set(stroker, FT_Fixed(outline * 64), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    std::vector<RenderedGlyph> glyphs;
    std::vector<uint32_t> codes;
    for (uint32_t code = first; code <= rangeLast; ++code) codes.push_back(code);
    codes.insert(codes.end(), extra.begin(), extra.end());
    for (uint32_t code : codes) {
        RenderedGlyph g;
        if (renderGlyph(face, stroker, code, g)) glyphs.push_back(std::move(g));
    }
    // Read here because the metrics belong to the face, which is released below.
    const int32_t ascender = int32_t(std::lround(double(face->size->metrics.ascender) / 64.0));
    // Fallback when code 32 was not rendered: a third of the pixel size, so 6 for size 18.
    int32_t spaceAdvance = pixelSize / 3;
    for (const RenderedGlyph& g : glyphs)
        if (g.code == 32) spaceAdvance = g.advance;
    if (stroker) FT_Stroker_Done(stroker);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // Shelf packing with a one-pixel gap.
    int32_t x = 1, y = 1, shelf = 0;
    for (RenderedGlyph& g : glyphs) {
        // A new shelf starts when the glyph and its gap would pass the right edge. With 12-pixel
        // glyphs in a 256-pixel atlas, x runs 1, 14, 27 up to 235; the twentieth glyph would need
        // 248 + 13 = 261 and moves down by the tallest height plus one.
        if (x + g.width + 1 > atlasWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        g.x = x;
        g.y = y;
        x += g.width + 1;
        shelf = std::max(shelf, g.height);
    }
    // Doubles until the last shelf and its gap fit: y = 49 with a shelf of 15 needs 65 rows and
    // gets 128.
    int32_t atlasHeight = 16;
    while (atlasHeight < y + shelf + 1) atlasHeight *= 2;
    if (atlasHeight > 4096) {
        std::fprintf(stderr, "kv_fonttool: the glyphs do not fit a 4096-pixel atlas\n");
        return 1;
    }

    const std::string out = argv[2];
    std::vector<uint8_t> bytes;
    if (out.size() > 3 && out.compare(out.size() - 3, 3, ".fm") == 0) {
        const int32_t k = metricScale;
        // The header is ten 16-bit values, followed by the glyph count. The highest code is the
        // one requested, even if the font lacks that glyph.
        for (uint32_t v : {1u, last, 0u, 0u, 0u, uint32_t(ascender * k), uint32_t(spaceAdvance * k), 0u, 0u, 0u})
            fontPut16(bytes, v);
        fontPut16(bytes, uint32_t(glyphs.size()));
        for (const RenderedGlyph& g : glyphs) {
            fontPut16(bytes, g.code);
            // The atlas rectangle is stored as fractions of the atlas size, so metricScale applies
            // only to the pixel offsets and the advance after it. Each record takes 26 bytes.
            fontPutFloat(bytes, float(g.x) / float(atlasWidth));
            fontPutFloat(bytes, float(g.y) / float(atlasHeight));
            fontPutFloat(bytes, float(g.width) / float(atlasWidth));
            fontPutFloat(bytes, float(g.height) / float(atlasHeight));
            // The left bearing is stored negated; a left of 1 at scale 2 is written as -2 in two's
            // complement.
            fontPut16(bytes, uint32_t(uint16_t(int16_t(-g.left * k))));
            fontPut16(bytes, uint32_t(uint16_t(int16_t(g.top * k))));
            fontPut16(bytes, uint32_t(uint16_t(int16_t(g.advance * k))));
            fontPut16(bytes, 0);
        }
    } else {
        std::vector<uint8_t> rgba(size_t(atlasWidth) * size_t(atlasHeight) * 4, 0);
        // Empty pixels are white as well, so that filtering at a glyph's edge does not blend in
        // black. Only the alpha carries the shape.
        for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
        for (const RenderedGlyph& g : glyphs)
            for (int32_t gy = 0; gy < g.height; ++gy)
                for (int32_t gx = 0; gx < g.width; ++gx)
                    rgba[(size_t(g.y + gy) * size_t(atlasWidth) + size_t(g.x + gx)) * 4 + 3] =
                        g.coverage[size_t(gy) * size_t(g.width) + size_t(gx)];
        std::string error;
        bytes = kv::writeImageResource(rgba.data(), atlasWidth, atlasHeight, 0, false, error);
        if (bytes.empty()) {
            std::fprintf(stderr, "kv_fonttool: %s\n", error.c_str());
            return 1;
        }
    }
    return kv::writeToolOutput("kv_fonttool", argv[2], bytes) ? 0 : 1;
}
