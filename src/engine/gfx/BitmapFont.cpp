/*
 * Loads bitmap fonts and draws UTF-8 text with them. A metrics file becomes a glyph table indexed
 * by character code, and the matching texture comes from GfxCache; measuring and drawing then walk
 * the text by the same control codes, 1 for a colour index and 2 for an icon number. An outline is
 * a second texture and table, drawn ahead of the main text. Glyphs are gathered into runs for
 * Draw2D, and the main pass can report its box on screen to an observer.
 */
#include "engine/gfx/BitmapFont.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/TextureOffscreen.h"
#include "engine/gfx/Texture.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/StaticData.h"

namespace f {

namespace {

constexpr int32_t kFontQuestionMark = 63;

// Low byte first, whatever the machine's own order or the alignment of p: bytes 34 12 (hex) give
// 0x1234.
uint16_t fontU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// The glyph of a code: codes beyond the table (highest code + 1 entries, at
// least 33 so the space is there) draw as "?"; a table too short for "?"
// has no glyph for them at all.
const FontGlyph* fontGlyphFor(const std::vector<FontGlyph>& table, int32_t code) {
    // The cast turns a negative code into a huge index, so malformed text also draws as "?" if it
    // gets here.
    if (size_t(code) >= table.size()) code = kFontQuestionMark;
    return size_t(code) < table.size() ? &table[size_t(code)] : nullptr;
}

}  // namespace

// Decodes one character and moves the pointer past it. Malformed input gives -1 and leaves the
// pointer where it was, so a caller has to stop there or it would loop. The terminator gives 0 and
// is stepped over as well, so no further call may follow a 0. Example: bytes C3 A9 give 3, then 3
// * 64 + 41 = 233.
int32_t fontNextCodePoint(const char*& text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    const uint8_t lead = s[0];
    int32_t code = 0;
    int more = 0;
    if (lead < 0x80) {
        code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        code = lead & 0x1F, more = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        code = lead & 0x0F, more = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        code = lead & 0x07, more = 3;
    } else {
        return -1;
    }
    for (int i = 1; i <= more; ++i) {
        // A terminator fails this test too, so a sequence cut off by the end of the string is not
        // read beyond it.
        if ((s[i] & 0xC0) != 0x80) return -1;
        code = (code << 6) | (s[i] & 0x3F);
    }
    static const int32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    // Refuses codes written with more bytes than needed, such as C0 80, which decodes to 0 but
    // must be at least 0x80, and the surrogate range.
    if (code < kMinimum[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
    text += 1 + more;
    return code;
}

BitmapFont::~BitmapFont() { unload(); }

void BitmapFont::setColor(int32_t index, const Color& color) {
    // Index 0 ends the text and 1 stands for the colour passed to the draw call, so neither can be
    // set.
    if (index >= 2 && index <= kColorCount) colors[index] = color;
}

bool BitmapFont::readMetrics(const uint8_t* bytes, size_t length, FontMetricsHeader& out,
                             std::vector<FontGlyph>& table) const {
    // Fails only on missing or short input or another version, and then leaves both outputs
    // untouched. A glyph list cut short still succeeds with the entries that fit.
    if (!bytes || length < sizeof(FontMetricsHeader)) return false;
    FontMetricsHeader h;
    uint16_t* fields = &h.version;
    // Fills the header as a plain run of 16-bit values, so the struct must hold nothing else and
    // begin with version.
    for (size_t i = 0; i < sizeof(FontMetricsHeader) / 2; ++i) fields[i] = fontU16(bytes + 2 * i);
    if (h.version != 1) return false;
    out = h;
    // At least 33 entries: the space's advance is always written.
    table.assign(std::max<size_t>(size_t(h.highestCode) + 1, 33), FontGlyph{});
    size_t at = sizeof(FontMetricsHeader);
    if (length < at + 2) return true;
    const uint16_t count = fontU16(bytes + at);
    at += 2;
    // A record is 26 bytes: a 2-byte code, four floats and four 16-bit values. The unsigned
    // subtraction cannot wrap, because the position moves on only when a whole record was left. A
    // skipped record still advances it.
    for (uint32_t i = 0; i < count && length - at >= 26; ++i, at += 26) {
        const uint16_t code = fontU16(bytes + at);
        if (code > h.highestCode) continue;  // read and dropped
        FontGlyph g;
        std::memcpy(&g.u, bytes + at + 2, 4);
        std::memcpy(&g.v, bytes + at + 6, 4);
        std::memcpy(&g.width, bytes + at + 10, 4);
        std::memcpy(&g.height, bytes + at + 14, 4);
        g.xOffset = int16_t(fontU16(bytes + at + 18));
        g.yOffset = int16_t(fontU16(bytes + at + 20));
        g.advance = int16_t(fontU16(bytes + at + 22));
        g.unused = fontU16(bytes + at + 24);
        // Non-finite rectangles would poison every matrix they touch.
        if (!std::isfinite(g.u) || !std::isfinite(g.v) || !std::isfinite(g.width) || !std::isfinite(g.height))
            g.u = g.v = g.width = g.height = 0;
        // When a code occurs twice, the later record wins.
        table[code] = g;
    }
    return true;
}

// Replaces one layer, main or outline. The metrics are read and checked before any field changes,
// so a failure keeps the previous texture and glyphs. Both layers share one header: the one loaded
// last supplies the line height and top for both.
bool BitmapFont::loadLayer(const char* texturePath, const char* metricsPath, int32_t packSlot, bool outline) {
    uint32_t length = 0;
    std::string error;
    uint8_t* bytes = ResourcePack::readWhole(metricsPath, 0, 0, length, error);
    // Without its metrics no text could be drawn: a file missing, damaged or
    // not decoding is said.
    if (!bytes) {
        ResourcePack::reportRefused(metricsPath, 0, error.empty() ? "not found" : error.c_str());
        return false;
    }
    std::vector<FontGlyph> table;
    FontMetricsHeader h;
    const bool ok = readMetrics(bytes, length, h, table);
    // The table holds copies, so the buffer can go before the result is tested, which covers both
    // paths.
    delete[] bytes;
    if (!ok) {
        ResourcePack::reportRefused(metricsPath, 0, "not a font metrics file");
        return false;
    }
    header = h;
    // Drawing adds spacing to every advance, so it is taken off here to keep the space near its
    // stated width. With width 10 and spacing 1.5 the advance is 8, and 9.5 after drawing adds it
    // back. Changing spacing later does not update this entry.
    table[32].advance = int16_t(std::trunc(float(h.spaceWidth) - spacing));
    Texture*& layerTexture = outline ? outlineTexture : texture;
    if (layerTexture) GfxCache::releaseTexture(layerTexture);
    layerTexture = GfxCache::acquireTexture(texturePath, packSlot, false, true);
    (outline ? outlineGlyphs : glyphs) = std::move(table);
    return true;
}

bool BitmapFont::load(const char* texturePath, const char* metricsPath, int32_t packSlot, float scale,
                      float offset) {
    verticalOffset = offset;
    if (!loadLayer(texturePath, metricsPath, packSlot, false)) return false;
    textureScale = scale;
    return true;
}

bool BitmapFont::loadOutline(const char* texturePath, const char* metricsPath, int32_t packSlot) {
    return loadLayer(texturePath, metricsPath, packSlot, true);
}

void BitmapFont::unload() {
    if (texture) GfxCache::releaseTexture(texture);
    if (outlineTexture) GfxCache::releaseTexture(outlineTexture);
    // Clearing the pointers makes a second unload, such as the destructor's, release nothing.
    texture = outlineTexture = nullptr;
    glyphs.clear();
    outlineGlyphs.clear();
}

// Adds up the advances and takes off the spacing after the last glyph. Advances 10 and 12 with
// spacing 2 and sx 1 give 12 + 14 - 2 = 24.
float BitmapFont::measureText(const char* text, float sx, float sy) const {
    if (!text || glyphs.empty()) return 0;
    float width = 0;
    for (;;) {
        int32_t code = fontNextCodePoint(text);
        if (code <= 0) break;
        if (code == 1) {
            if (fontNextCodePoint(text) <= 0) break;  // a control at the end ends the text
            continue;
        }
        if (code == 2) {
            const int32_t icon = fontNextCodePoint(text);
            if (icon == 0) break;
            // Icons scale with sy, not sx. An unreadable icon number still adds its advance before
            // ending the text, as it does in drawGlyphs.
            width += iconRenderer ? iconRenderer->measureIcon(icon, sy * float(header.lineHeight)) : kNoIconAdvance;
            if (icon < 0) break;
            continue;
        }
        // Other control codes, line breaks among them, take no room and draw nothing.
        if (code <= 30) continue;
        const FontGlyph* glyph = fontGlyphFor(glyphs, code);
        if (glyph) width += (spacing + float(glyph->advance)) * sx;
    }
    return width - sx * spacing;
}

namespace {

// One observer serves all fonts; null turns reporting off.
BitmapFont::DrawnTextObserver g_drawnTextObserver = nullptr;

}  // namespace

void BitmapFont::setDrawnTextObserver(DrawnTextObserver observer) { g_drawnTextObserver = observer; }

// Draws one layer and returns the width covered, or that width negated when maxWidth cut the text
// short. A maxWidth of 0 means no limit.
float BitmapFont::drawGlyphs(const char* text, const Vector3& position, float sx, float sy, const Color& color,
                             Texture* layerTexture, const std::vector<FontGlyph>& table, float maxWidth) {
    if (!text || table.empty()) return 0;
    // The pass is recognised by the address of the table, so the caller must hand over the member
    // itself, not a copy.
    const bool outlinePass = &table == &outlineGlyphs;
    const bool observed =
        !outlinePass && text[0] != 0 && g_drawnTextObserver != nullptr && offscreenRenderDepth() == 0;
    const char* const start = text;
    // Starts inside out, so the first glyph sets all four sides and a text without visible glyphs
    // can be told by left > right.
    float ink[4] = {1e30f, 1e30f, -1e30f, -1e30f};  // the glyphs' box in the text's own frame
    Vector3 pen = position;
    pen.y += sy * verticalOffset;
    float width = 0;
    Color current = color;
    // Glyphs of one colour go to the screen together, before anything else is drawn.
    constexpr int32_t kRunGlyphs = 16;
    Matrix4 runModels[kRunGlyphs];
    UvRect runRects[kRunGlyphs];
    int32_t runCount = 0;
    Color runColor = current;
    auto flushRun = [&] {
        if (runCount > 0) Draw2D::drawTexturedMeshes(layerTexture, runModels, runRects, runCount, runColor);
        runCount = 0;
    };
    GfxCache::ensureLoaded(layerTexture);  // its pixel size sizes the glyphs
    // Without a texture the sizes are 0: nothing is drawn, yet the pen and width still advance.
    const float texWidth = layerTexture ? layerTexture->width : 0;
    const float texHeight = layerTexture ? layerTexture->height : 0;
    for (;;) {
        int32_t code = fontNextCodePoint(text);
        if (code <= 0) break;
        float advance = 0;
        if (code == 1) {
            const int32_t index = fontNextCodePoint(text);
            if (index <= 0) break;
            // The outline pass reads the index but keeps its single colour. Index 1 returns to the
            // caller's colour, and one above kColorCount changes nothing.
            if (!outlinePass && index <= kColorCount) current = index == 1 ? color : colors[index];
            continue;
        }
        if (code == 2) {
            const int32_t icon = fontNextCodePoint(text);
            if (icon == 0) break;
            const float size = sy * float(header.lineHeight);
            // Glyphs waiting in the run come before the icon in the text, so they must be drawn
            // before it.
            flushRun();
            // The outline pass only measures the icon, so it is drawn once, by the main pass.
            if (!iconRenderer)
                advance = kNoIconAdvance;
            else
                advance = outlinePass ? iconRenderer->measureIcon(icon, size) : iconRenderer->drawIcon(icon, pen, size);
            pen.x += advance;
            width += advance;
            if (icon < 0) break;
            continue;
        }
        if (code <= 30) continue;
        const FontGlyph* glyph = fontGlyphFor(table, code);
        if (!glyph) continue;
        const FontGlyph& g = *glyph;
        advance = (spacing + float(g.advance)) * sx;
        // With maxWidth 100 and 95 already used, an advance of 10 stops here and returns -95. Only
        // glyphs are tested against the limit, and a text cut short is not reported to the
        // observer.
        if (maxWidth != 0 && width + advance > maxWidth) {
            flushRun();
            return -width;
        }
        // The glyph's width is a fraction of the texture: 512 pixels at scale 1 with 0.0625 give
        // 32.
        const float w = texWidth * textureScale * g.width * sx;
        const float h = texHeight * textureScale * g.height * sy;
        if (w != 0 && h != 0) {
            Matrix4 model;
            model.m[0] = w;
            model.m[5] = h;
            model.m[10] = 1;
            // The translation is the glyph's centre, hence the half sizes. With pen (50, 100),
            // offsets 2 and 10, line height 40, top 5, scales of 1 and a 10 by 20 glyph, it is x =
            // 50 - 2 + 5 = 53 and y = 100 + 25 + 10 = 135.
            model.m[12] = pen.x - sx * float(g.xOffset) + w / 2;
            model.m[13] = pen.y + sy * (float(header.lineHeight) - float(g.yOffset) - float(header.top)) + h / 2;
            model.m[14] = position.z;
            model.m[15] = 1;
            // Flushing a full run first keeps the index below kRunGlyphs. It must also come before
            // runColor changes, since flushRun draws with that colour.
            if (runCount > 0 && (runCount == kRunGlyphs || runColor.r != current.r || runColor.g != current.g ||
                                 runColor.b != current.b || runColor.a != current.a))
                flushRun();
            runColor = current;
            runModels[runCount] = model;
            runRects[runCount++] = {g.u, g.v, g.width, g.height};
            if (observed) {
                ink[0] = std::min(ink[0], model.m[12] - w / 2);
                ink[1] = std::min(ink[1], model.m[13] - h / 2);
                ink[2] = std::max(ink[2], model.m[12] + w / 2);
                ink[3] = std::max(ink[3], model.m[13] + h / 2);
            }
        }
        pen.x += advance;
        width += advance;
    }
    flushRun();
    // The loop has moved text on, so the saved start is passed.
    if (observed && ink[0] <= ink[2]) reportDrawn(start, sy, ink, color);
    return width;
}

// Maps all four corners and takes their extremes, so the box also encloses text that the matrix
// rotates.
void BitmapFont::reportDrawn(const char* text, float sy, const float ink[4], const Color& color) {
    // The frame's corners through the 2D matrix into pixels of the drawable.
    const Matrix4& m = Draw2D::matrix();
    const float halfW = g_screenMetrics.pixelWidthF * 0.5f;
    const float halfH = g_screenMetrics.pixelHeightF * 0.5f;
    DrawnText drawn;
    drawn.text = text;
    drawn.box[0] = drawn.box[1] = 1e30f;
    drawn.box[2] = drawn.box[3] = -1e30f;
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of corner picks left or right, bit 1 the lower or higher y; corner 2 is (ink[0],
        // ink[3]).
        const float x = ink[(corner & 1) != 0 ? 2 : 0];
        const float y = ink[(corner & 2) != 0 ? 3 : 1];
        const float cx = m.m[0] * x + m.m[4] * y + m.m[12];
        const float cy = m.m[1] * x + m.m[5] * y + m.m[13];
        const float cw = m.m[3] * x + m.m[7] * y + m.m[15];
        // Maps -1..1 to pixels with y pointing down: on an 800 by 600 drawable, (0.5, 0.5) lands
        // at (600, 150). A zero w skips the division.
        const float px = (cw != 0 ? cx / cw : cx) * halfW + halfW;
        const float py = halfH - (cw != 0 ? cy / cw : cy) * halfH;
        drawn.box[0] = std::min(drawn.box[0], px);
        drawn.box[1] = std::min(drawn.box[1], py);
        drawn.box[2] = std::max(drawn.box[2], px);
        drawn.box[3] = std::max(drawn.box[3], py);
    }
    // The length of the transformed y axis in pixels turns font height into screen height: digits
    // 20 high under an axis of length 2 come out at 40.
    const float ax = m.m[4] * halfW;
    const float ay = m.m[5] * halfH;
    drawn.digitPixels = std::fabs(sy) * digitHeight() * std::sqrt(ax * ax + ay * ay);
    drawn.colour = color;
    drawn.outlined = m_outlinePending;
    drawn.outline = m_pendingOutline;
    if (drawn.digitPixels > 0.0f && std::isfinite(drawn.digitPixels)) g_drawnTextObserver(drawn);
}

float BitmapFont::drawText(const char* text, const Vector3& position, float sx, float sy, const Color& color,
                           float maxWidth) {
    return drawGlyphs(text, position, sx, sy, color, texture, glyphs, maxWidth);
}

void BitmapFont::drawTextCentered(const char* text, const Vector3& position, float sx, float sy, const Color& color) {
    Vector3 at = position;
    at.x -= measureText(text, sx, sy) / 2;
    drawGlyphs(text, at, sx, sy, color, texture, glyphs, 0);
}

void BitmapFont::drawTextRight(const char* text, const Vector3& position, float sx, float sy, const Color& color) {
    Vector3 at = position;
    at.x -= measureText(text, sx, sy);
    drawGlyphs(text, at, sx, sy, color, texture, glyphs, 0);
}

float BitmapFont::drawTextOutlined(const char* text, const Vector3& position, float sx, float sy, const Color& color,
                                   const Color& outlineColor, float maxWidth) {
    // The outline goes first so that the main glyphs cover it. Both passes get the same position
    // and limit, but the result comes from the main one.
    if (hasOutline()) drawGlyphs(text, position, sx, sy, outlineColor, outlineTexture, outlineGlyphs, maxWidth);
    // reportDrawn reads these two during the main pass, so they are set before it and the flag is
    // cleared afterwards; otherwise a later plain drawText would be reported as outlined.
    m_outlinePending = hasOutline();
    m_pendingOutline = outlineColor;
    const float width = drawGlyphs(text, position, sx, sy, color, texture, glyphs, maxWidth);
    m_outlinePending = false;
    return width;
}

void BitmapFont::drawTextOutlinedCentered(const char* text, const Vector3& position, float sx, float sy,
                                          const Color& color, const Color& outlineColor) {
    Vector3 at = position;
    at.x -= measureText(text, sx, sy) / 2;
    drawTextOutlined(text, at, sx, sy, color, outlineColor, 0);
}

float BitmapFont::digitHeight() {
    const FontGlyph* digit = fontGlyphFor(glyphs, '0');
    if (digit == nullptr || texture == nullptr)
        return 0.0f;
    // The texture's height is read next, so it has to be loaded by then. The result does not
    // include the sy of a draw call.
    GfxCache::ensureLoaded(texture);
    return texture->height * textureScale * digit->height;
}

BitmapFont& mainFont() {
    static BitmapFont font;
    return font;
}

namespace {
void fontLoadMain(const kv::StaticData::FontSet& fonts) {
    BitmapFont& font = mainFont();
    // load() replaces only the main layer; without this, an outline from the previous set would
    // remain when the new set has none.
    font.unload();
    font.load(fonts.texture, fonts.metrics, fonts.texturePack, fonts.scale, fonts.spacing);
    if (fonts.outlineTexture && fonts.outlineMetrics)
        font.loadOutline(fonts.outlineTexture, fonts.outlineMetrics, fonts.texturePack);
}
}  // namespace

// Only registers the function; no font is loaded by this call itself.
void installMainFontLoader() { kv::StaticData::setFontLoader(fontLoadMain); }

}  // namespace f
