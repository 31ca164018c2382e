/*
 * Turns UTF-8 text into an image of one coverage byte per pixel with FreeType, or only measures
 * it. A call locks the shared font state, gets a face for the whole point size, lays the text out
 * in 26.6 fixed point and, when drawing, blends cached glyph bitmaps into the image. The font file
 * is searched for on first use and kept in memory; a new path or bundle directory clears that, and
 * the next call searches again. The helpers take no lock themselves, so their caller must hold the
 * mutex.
 */
#include "platform/font/FontUtil.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fribidi.h>
#include <unigbrk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/font/SystemText.h"
#include "platform/image/ImageBuffer.h"
#include "platform/text/TextUnits.h"

namespace {

// The display font: the bundle's copy (fonts/ in the data directory), else
// the system's (fonts-dejavu-core).
const char* const kBundleFontFile = "fonts/DejaVuSans-Bold.ttf";
const char* const kSystemFontCandidates[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
// The whole file is kept in memory, hence the limit of 64 MiB.
constexpr size_t kRasterMaxFontFileBytes = size_t(64) << 20;
// Each point size has its own face and glyph cache; asking for a ninth size drops the eight held
// so far.
constexpr size_t kRasterMaxCachedSizes = 8;

// A rendered glyph, copied out of FreeType's slot because the next load overwrites that. left and
// top place the bitmap relative to the pen and the baseline; coverage is width * rows bytes
// without row padding.
struct RasterGlyph {
    long advance = 0;  // 26.6
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

// A face fixed to one point size, with ascender and line height in whole pixels. The struct does
// not release its FT_Face; dropFaces does.
struct RasterFace {
    FT_Face face = nullptr;
    int ascender = 0;
    int lineHeight = 0;
    bool kerning = false;
    std::unordered_map<FT_UInt, RasterGlyph> glyphs;
};

// The faces read from fontBytes without a copy of their own, so that buffer must not change or
// move while a face is open.
struct RasterFontState {
    std::mutex mutex;
    FT_Library library = nullptr;
    std::string chosenPath;  // set by the game; empty = default search
    std::string bundleDirectory;
    std::string openedPath;
    // Set by the first search whether or not it finds a font, so a missing font is not looked for
    // again on each call.
    bool tried = false;
    std::vector<uint8_t> fontBytes;  // memory faces read from here
    std::map<int, RasterFace> faces;

    ~RasterFontState() {
        // Faces go before the library that owns them, and fontBytes outlives both because members
        // are destroyed after this body.
        dropFaces();
        if (library) FT_Done_FreeType(library);
    }
    void dropFaces() {
        for (auto& entry : faces) FT_Done_Face(entry.second.face);
        faces.clear();
    }
    void reset() {
        // The faces must be closed before their bytes go. The library and the two configured paths
        // are kept.
        dropFaces();
        fontBytes.clear();
        openedPath.clear();
        tried = false;
    }
};

RasterFontState& rasterFontState() {
    static RasterFontState state;
    return state;
}

// Replaces bytes with the file's content. On false, for a file that is absent, empty or over the
// limit, bytes may hold old or partial data.
bool readRasterFontFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bytes.clear();
    uint8_t chunk[65536];
    size_t got = 0;
    bool ok = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (bytes.size() + got > kRasterMaxFontFileBytes) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return ok && !bytes.empty();
}

// Opens the font file once (per path setting); false when none works.
bool openRasterFont(RasterFontState& state) {
    // An empty openedPath is also the remembered result of a failed search.
    if (state.tried) return !state.openedPath.empty();
    state.tried = true;
    if (!state.library && FT_Init_FreeType(&state.library) != 0) {
        state.library = nullptr;
        return false;
    }
    std::vector<std::string> candidates;
    if (!state.chosenPath.empty()) {
        // A path set by the game is the only candidate: when it fails, neither the bundle nor the
        // system font is tried.
        candidates.push_back(state.chosenPath);
    } else {
        if (!state.bundleDirectory.empty()) candidates.push_back(state.bundleDirectory + "/" + kBundleFontFile);
        for (const char* path : kSystemFontCandidates) candidates.emplace_back(path);
    }
    for (const std::string& path : candidates) {
        if (!readRasterFontFile(path, state.fontBytes)) continue;
        FT_Face probe = nullptr;
        if (FT_New_Memory_Face(state.library, state.fontBytes.data(), FT_Long(state.fontBytes.size()), 0, &probe) == 0) {
            // Fonts with fixed bitmap sizes only are passed over, since faces are opened at
            // whatever size is asked for. The probe is closed, but fontBytes stays filled for the
            // real faces.
            const bool scalable = FT_IS_SCALABLE(probe);
            FT_Done_Face(probe);
            if (scalable) {
                state.openedPath = path;
                return true;
            }
        }
    }
    state.fontBytes.clear();
    return false;
}

// The pointer holds until the faces are dropped, which a request for another size can do, so use
// it before asking again.
RasterFace* rasterFaceForSize(RasterFontState& state, int size) {
    if (!openRasterFont(state)) return nullptr;
    auto found = state.faces.find(size);
    if (found != state.faces.end()) return &found->second;
    if (state.faces.size() >= kRasterMaxCachedSizes) state.dropFaces();
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(state.library, state.fontBytes.data(), FT_Long(state.fontBytes.size()), 0, &face) != 0) {
        return nullptr;
    }
    // The size is in 64ths of a point, and at 72 dpi a point is a pixel: 20 is passed as 1280. The
    // zero width means "same as the height".
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    RasterFace& entry = state.faces[size];
    entry.face = face;
    // Adding 63 before the shift rounds up to whole pixels: 1190, or 18.6 pixels, becomes 19.
    entry.ascender = int((face->size->metrics.ascender + 63) >> 6);
    // At least 1, because layoutRasterText divides by it.
    entry.lineHeight = std::max(1, int((face->size->metrics.height + 63) >> 6));
    entry.kerning = FT_HAS_KERNING(face);
    return &entry;
}

const RasterGlyph& rasterGlyph(RasterFace& face, FT_UInt index) {
    auto found = face.glyphs.find(index);
    if (found != face.glyphs.end()) return found->second;
    // The entry is made before loading, so a glyph that fails to load is cached as empty with no
    // advance and is not tried again. References into an unordered_map survive later insertions,
    // so the result stays good while other glyphs are added.
    RasterGlyph& glyph = face.glyphs[index];
    if (FT_Load_Glyph(face.face, index, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face.face->glyph;
        glyph.advance = slot->advance.x;
        const FT_Bitmap& bitmap = slot->bitmap;
        // A glyph without a grey bitmap, such as a space, keeps its advance but has nothing to
        // draw.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer) {
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = int(bitmap.width);
            glyph.rows = int(bitmap.rows);
            glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
            for (int y = 0; y < glyph.rows; ++y) {
                // A negative pitch means the rows lie bottom-up in memory, so the top row is the
                // last one: with 10 rows and a pitch of -12, row 0 starts at byte 108.
                const uint8_t* row = bitmap.pitch >= 0 ? bitmap.buffer + long(y) * bitmap.pitch
                                                       : bitmap.buffer + long(glyph.rows - 1 - y) * -bitmap.pitch;
                std::copy(row, row + glyph.width, glyph.coverage.begin() + long(y) * glyph.width);
            }
        }
    }
    return glyph;
}

struct RasterPlacedGlyph {
    FT_UInt index;
    long x;  // 26.6 from the line's start
};

struct RasterLaidLine {
    std::vector<RasterPlacedGlyph> glyphs;
    long width = 0;  // 26.6, trailing spaces excluded
    bool rightToLeft = false;  // aligned to the right, as such text reads
};

struct RasterLaidText {
    std::vector<RasterLaidLine> lines;
    long width = 0;  // 26.6
    int lineHeight = 0;
};

bool isRasterWrapSpace(char32_t c) { return c == U' ' || c == U'\u3000'; }

long rasterKerning(RasterFace& face, FT_UInt left, FT_UInt right) {
    // Index 0 is the missing glyph and also stands for "no glyph before" at the start of a line;
    // neither is kerned.
    if (!face.kerning || !left || !right) return 0;
    FT_Vector delta{};
    return FT_Get_Kerning(face.face, left, right, FT_KERNING_DEFAULT, &delta) == 0 ? delta.x : 0;
}

// Bidirectional levels of one paragraph (right-to-left scripts read right
// to left, mixed with left-to-right runs); false when the text needs none
// or the library fails, and the text then stays in logical order.
struct RasterParagraphBidi {
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    FriBidiParType base = FRIBIDI_PAR_ON;

    // May replace characters of text by their mirrored forms, one for one, so the length and the
    // positions stay the same.
    bool resolve(std::u32string& text) {
        const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
        const auto length = FriBidiStrIndex(text.size());
        types.resize(text.size());
        fribidi_get_bidi_types(chars, length, types.data());
        bool anyRtl = false;
        for (FriBidiCharType type : types) anyRtl = anyRtl || FRIBIDI_IS_RTL(type);
        if (!anyRtl) return false;
        brackets.resize(text.size());
        levels.resize(text.size());
        fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base, levels.data()) == 0) {
            return false;
        }
        // Brackets and the like turn round inside right-to-left runs.
        fribidi_shape_mirroring(levels.data(), length, reinterpret_cast<FriBidiChar*>(text.data()));
        return true;
    }
};

// One paragraph (no newline) cut into lines of at most maxWidth (26.6, 0 =
// no wrap): at spaces first, between composed characters when one word is
// wider than the line. Lines break in logical order, then each is laid out
// in visual order.
void layoutRasterParagraph(RasterFace& face, std::u32string text, long maxWidth, RasterLaidText& out) {
    // A nonzero breaks[i] allows a line to start at character i, that is, not inside a composed
    // character.
    std::vector<char> breaks(text.size() + 1, 1);
    if (!text.empty()) u32_grapheme_breaks(reinterpret_cast<const uint32_t*>(text.data()), text.size(), breaks.data());
    breaks[text.size()] = 1;
    RasterParagraphBidi bidi;
    const bool reorder = bidi.resolve(text);
    std::vector<FT_UInt> indices(text.size());
    // Looked up after resolve, so that a mirrored bracket gets the glyph of its new form.
    for (size_t i = 0; i < text.size(); ++i) indices[i] = FT_Get_Char_Index(face.face, FT_ULong(text[i]));
    std::vector<FriBidiStrIndex> visual(text.size());
    for (size_t i = 0; i < visual.size(); ++i) visual[i] = FriBidiStrIndex(i);

    size_t start = 0;
    // The body runs once even for an empty paragraph, which gives a blank line its height.
    do {
        long pen = 0;
        size_t end = text.size();
        size_t spaceBreak = 0;  // where a new line could start after spaces
        bool truncated = false;
        FT_UInt previous = 0;
        for (size_t i = start; i < text.size(); ++i) {
            const long kern = rasterKerning(face, previous, indices[i]);
            const long advance = rasterGlyph(face, indices[i]).advance;
            // A space never forces a break and may hang over the edge. Requiring i > start leaves
            // at least one character on each line, so the loop moves on even when a glyph is wider
            // than the line.
            if (maxWidth > 0 && !isRasterWrapSpace(text[i]) && i > start && pen + kern + advance > maxWidth) {
                // Goes back to the last word start, or breaks right here without one, then steps
                // back out of a composed character. With glyphs 5 pixels wide and a limit of 30,
                // "ab cdefg" overflows at f, where 30 + 5 > 30; spaceBreak is 3, so the lines are
                // "ab" and "cdefg".
                size_t cut = spaceBreak > start ? spaceBreak : i;
                while (cut > start && !breaks[cut]) --cut;
                // Reaching start means one composed character alone is too wide; it is then kept
                // whole and the line runs over.
                if (cut > start) {
                    end = cut;
                    break;
                }
            }
            if (maxWidth == 0 && pen > long(FontUtil::kMaxSingleLineExtent) * 64) {
                // Past what is drawn anyway: the rest of the line is dropped.
                end = i;
                truncated = true;
                break;
            }
            pen += kern + advance;
            // Noted only at the last space of a run, so the whole run stays with the line it ends.
            if (isRasterWrapSpace(text[i]) && i + 1 < text.size() && !isRasterWrapSpace(text[i + 1])) spaceBreak = i + 1;
            previous = indices[i];
        }

        // Spaces that end a line take no room in it.
        size_t shown = end;
        while (shown > start && isRasterWrapSpace(text[shown - 1])) --shown;
        if (reorder && shown > start) {
            // visual gives, for each place from left to right, the index of the character shown
            // there. It starts as the identity, and only this line's range is rearranged.
            if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, bidi.types.data(), FriBidiStrIndex(shown - start),
                                     FriBidiStrIndex(start), bidi.base, bidi.levels.data(), nullptr,
                                     visual.data()) == 0) {
                for (size_t v = start; v < shown; ++v) visual[v] = FriBidiStrIndex(v);  // logical order then
            }
        }
        RasterLaidLine line;
        line.rightToLeft = reorder && FRIBIDI_IS_RTL(bidi.base);
        // The line is measured again in visual order, since reordering changes which glyphs are
        // neighbours and so the kerning.
        pen = 0;
        previous = 0;
        for (size_t v = start; v < shown; ++v) {
            const size_t i = size_t(visual[v]);
            pen += rasterKerning(face, previous, indices[i]);
            line.glyphs.push_back({indices[i], pen});
            pen += rasterGlyph(face, indices[i]).advance;
            previous = indices[i];
        }
        line.width = pen;
        out.width = std::max(out.width, line.width);
        out.lines.push_back(std::move(line));
        // Without truncation end lies beyond start, so the loop finishes.
        start = truncated ? text.size() : end;
    } while (start < text.size());
}

bool layoutRasterText(RasterFace& face, std::string_view utf8, float maxWidthPoints, RasterLaidText& out) {
    out.lineHeight = face.lineHeight;
    const bool wrap = maxWidthPoints > 0;  // NaN and negatives draw one line
    // Converts points to 26.6, so 100.5 becomes 6432. The cap comes before the conversion, which
    // keeps a huge or infinite width within the range of long.
    const long maxWidth = wrap ? long(std::min(maxWidthPoints, float(FontUtil::kMaxSingleLineExtent)) * 64.0f) : 0;
    const int heightLimit = wrap ? FontUtil::kMaxWrappedHeight : FontUtil::kMaxSingleLineExtent;
    // Counts whole lines only: a line height of 24 allows 16 wrapped lines in 400 pixels.
    const size_t maxLines = size_t(heightLimit / face.lineHeight);

    std::u32string paragraph;
    const std::u32string text = f::text::codepointsFromUtf8(utf8);
    // Runs one step past the end, so the last paragraph is laid out without a closing newline.
    for (size_t i = 0; i <= text.size() && out.lines.size() < maxLines; ++i) {
        if (i == text.size() || text[i] == U'\n') {
            // A newline ends even an empty paragraph, but the end of the text needs something left
            // over: "a\n" gives one line, "a\n\nb" three.
            if (i < text.size() || !paragraph.empty()) layoutRasterParagraph(face, paragraph, maxWidth, out);
            paragraph.clear();
            continue;
        }
        char32_t c = text[i];
        if (c == U'\t') c = U' ';
        // Drops control characters, the carriage return among them, so "\r\n" acts as a single
        // newline.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        paragraph.push_back(c);
    }
    // The loop checks the limit only between paragraphs, and a single one can go past it. The
    // width is then taken afresh, so that dropped lines do not widen the result.
    if (out.lines.size() > maxLines) out.lines.resize(maxLines);
    out.width = 0;
    for (const RasterLaidLine& line : out.lines) out.width = std::max(out.width, line.width);
    out.width = std::min(out.width, long(FontUtil::kMaxSingleLineExtent) * 64);
    return true;
}

int rasterRoundUpTo(int value, int step) { return (value + step - 1) / step * step; }

}  // namespace

int FontUtil::wholePointSize(float pointSize) {
    // Written as a negated test so that NaN is refused as well.
    if (!(pointSize > 0.0f) || pointSize > kMaxPointSize) return 0;
    // The fraction is dropped: 12.9 opens at 12, and 0.5 gives 0, which counts as refused.
    return int(pointSize);
}

int FontUtil::padRows(float pointSize) { return wholePointSize(pointSize) ? int(pointSize * 0.1f) : 0; }

// size is left alone on failure; an empty text succeeds with 0 by 0.
bool FontUtil::measure(std::string_view utf8, float pointSize, float maxWidth, Size& size) {
    const int whole = wholePointSize(pointSize);
    if (whole == 0) return false;
    RasterFontState& state = rasterFontState();
    std::lock_guard<std::mutex> lock(state.mutex);
    RasterFace* face = rasterFaceForSize(state, whole);
    if (!face) return false;
    RasterLaidText laid;
    layoutRasterText(*face, utf8, maxWidth, laid);
    size.width = int((laid.width + 63) >> 6);
    size.height = int(laid.lines.size()) * laid.lineHeight;
    return true;
}

// Returns the text width before it is rounded up to the image width. On 0 the caller's image is
// untouched, as the pixels are built in a local buffer and moved over at the end.
int FontUtil::drawText(std::string_view utf8, f::ImageBuffer& image, float pointSize, float maxWidth) {
    const int whole = wholePointSize(pointSize);
    if (whole == 0) return 0;
    RasterFontState& state = rasterFontState();
    std::lock_guard<std::mutex> lock(state.mutex);
    RasterFace* face = rasterFaceForSize(state, whole);
    if (!face) return 0;
    RasterLaidText laid;
    layoutRasterText(*face, utf8, maxWidth, laid);

    // At least one pixel, so that 0 is returned for failure only, not for an empty text.
    const int width = std::max(1, int((laid.width + 63) >> 6));
    const int height = std::max(1, int(laid.lines.size()) * laid.lineHeight);
    const int pad = int(pointSize * 0.1f);
    const int imageHeight = height + pad;

    f::ImageBuffer out;
    // Example: a text 13 wide and 24 high at size 20 has 2 pad rows, so the image is 16 by 28.
    out.width = rasterRoundUpTo(width, 8);
    out.height = rasterRoundUpTo(imageHeight, 4);
    out.format = 4;
    if (!out.allocate()) return 0;

    // Row by row into the padded stride; only the image's own rectangle is
    // drawn, so the pad rows and the rounding columns and rows stay zero.
    const int stride = out.width;
    for (size_t lineIndex = 0; lineIndex < laid.lines.size(); ++lineIndex) {
        // The pad rows lie above the first line; the ascender leads from the top of a line down to
        // its baseline.
        const int baseline = pad + int(lineIndex) * laid.lineHeight + face->ascender;
        const RasterLaidLine& line = laid.lines[lineIndex];
        const long indent = line.rightToLeft ? std::max(0L, laid.width - line.width) : 0;
        for (const RasterPlacedGlyph& placed : line.glyphs) {
            const RasterGlyph& glyph = rasterGlyph(*face, placed.index);
            // Adding 32 rounds the pen to the nearest pixel: 100, or 1.56 pixels, becomes 2.
            const int originX = int((indent + placed.x + 32) >> 6) + glyph.left;
            const int originY = baseline - glyph.top;
            for (int y = 0; y < glyph.rows; ++y) {
                const int outY = originY + y;
                // Glyphs can reach outside the laid-out box, for instance with a left overhang;
                // this test and the one on outX keep the writes inside the image.
                if (outY < pad || outY >= imageHeight) continue;
                uint8_t* row = out.pixels.data() + size_t(outY) * size_t(stride);
                const uint8_t* source = glyph.coverage.data() + size_t(y) * size_t(glyph.width);
                for (int x = 0; x < glyph.width; ++x) {
                    const int outX = originX + x;
                    if (outX < 0 || outX >= width || source[x] == 0) continue;
                    // White over what is there: a + b (1 - a).
                    const int a = source[x];
                    const int b = row[outX];
                    // Adding 127 rounds the division. Two overlapping values of 128 give 256 - 64
                    // = 192, and the result never passes 255.
                    row[outX] = uint8_t(a + b - (a * b + 127) / 255);
                }
            }
        }
    }
    image = std::move(out);
    return width;
}

void FontUtil::setFontPath(const std::string& path) {
    RasterFontState& state = rasterFontState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Setting the same path again after a search keeps the open faces and cached glyphs.
    if (path == state.chosenPath && state.tried) return;
    state.reset();
    state.chosenPath = path;
}

void FontUtil::setBundleDirectory(const std::string& directory) {
    RasterFontState& state = rasterFontState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (directory == state.bundleDirectory) return;
    state.reset();
    state.bundleDirectory = directory;
}

std::string FontUtil::fontPath() {
    RasterFontState& state = rasterFontState();
    std::lock_guard<std::mutex> lock(state.mutex);
    openRasterFont(state);
    return state.openedPath;
}

bool FontUtil::hasGlyph(char32_t codepoint) {
    RasterFontState& state = rasterFontState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The character map does not depend on the size, so a fixed one serves; it takes a place among
    // the cached sizes.
    RasterFace* face = rasterFaceForSize(state, 20);
    return face && FT_Get_Char_Index(face->face, FT_ULong(codepoint)) != 0;
}

namespace f {

int Platform::drawSystemText(const char* utf8, ImageBuffer& image, float pointSize, float maxWidth) {
    // A string_view must not be built from a null pointer, so null is drawn as an empty text.
    return FontUtil::drawText(utf8 ? std::string_view(utf8) : std::string_view(), image, pointSize, maxWidth);
}

void Platform::setSystemFontPath(const std::string& path) { FontUtil::setFontPath(path); }

void Platform::setSystemFontBundle(const std::string& directory) { FontUtil::setBundleDirectory(directory); }

}  // namespace f
