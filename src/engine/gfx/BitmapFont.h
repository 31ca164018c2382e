#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/gfx/Draw2D.h"

namespace f {

class Texture;

namespace FreeTypeAtlas {
// Draws the icons that rich text embeds (control 2 and an icon index).
class EmbeddedIconRenderer {
public:
    virtual ~EmbeddedIconRenderer() = default;
    // Draws icon iconIndex at the pen position; returns its advance.
    virtual float drawIcon(int32_t iconIndex, const Vector3& position, float size) = 0;
    virtual float measureIcon(int32_t iconIndex, float size) = 0;
};
}  // namespace FreeTypeAtlas

// One glyph of a metrics file (24 bytes): its atlas rectangle as fractions
// of the texture size, placement and advance in pixels.
struct FontGlyph {
    float u = 0, v = 0, width = 0, height = 0;
    int16_t xOffset = 0, yOffset = 0, advance = 0;
    uint16_t unused = 0;
};
static_assert(sizeof(FontGlyph) == 24, "glyph records are 24 bytes");

// The 20-byte header of a metrics file (".fm", little-endian).
struct FontMetricsHeader {
    uint16_t version = 1;
    uint16_t highestCode = 0;
    uint16_t unused0 = 0, unused1 = 0;
    uint16_t top = 0;
    uint16_t lineHeight = 0;
    uint16_t spaceWidth = 0;
    uint16_t unused2[3] = {};
};
static_assert(sizeof(FontMetricsHeader) == 20, "the metrics header is 20 bytes");

// The game's bitmap font: a glyph atlas and its metrics, with an optional
// outline layer drawn behind. Texts are UTF-8 ended by a zero byte; code
// points 0-30 are controls: 0 ends, 1 takes the next code point as a colour
// index (1 the caller's colour, 2-20 the table), 2 the next as an icon
// index, 3-30 are skipped. Codes beyond the table draw as "?"; invalid UTF-8
// ends the text. Drawing runs between Draw2D::begin and end.
// Reads one UTF-8 code point and moves text past it, as the bitmap font reads
// its texts; -1 for an invalid sequence (which ends the text). Never reads
// past a zero byte: a zero is no continuation byte.
int32_t fontNextCodePoint(const char*& text);

class BitmapFont {
public:
    static constexpr int32_t kColorCount = 20;
    static constexpr float kNoIconAdvance = 100;

    BitmapFont() = default;
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // The main layer; false when the metrics are missing or unreadable.
    bool load(const char* texturePath, const char* metricsPath, int32_t packSlot, float textureScale,
              float verticalOffset);
    // The outline layer with the current scale and vertical offset.
    bool loadOutline(const char* texturePath, const char* metricsPath, int32_t packSlot);
    void unload();
    // Parses metrics into header and table (table sized at least 33 so the
    // space always has its entry); false for a wrong version or a file cut
    // inside its header. Glyph records cut short are dropped.
    bool readMetrics(const uint8_t* bytes, size_t length, FontMetricsHeader& header,
                     std::vector<FontGlyph>& table) const;

    float measureText(const char* text, float sx, float sy) const;
    float drawText(const char* text, const Vector3& position, float sx, float sy, const Color& color, float maxWidth);
    void drawTextCentered(const char* text, const Vector3& position, float sx, float sy, const Color& color);
    void drawTextRight(const char* text, const Vector3& position, float sx, float sy, const Color& color);
    float drawTextOutlined(const char* text, const Vector3& position, float sx, float sy, const Color& color,
                           const Color& outlineColor, float maxWidth);
    void drawTextOutlinedCentered(const char* text, const Vector3& position, float sx, float sy, const Color& color,
                                  const Color& outlineColor);
    // The common loop: the width drawn, or minus it when maxWidth stopped it.
    float drawGlyphs(const char* text, const Vector3& position, float sx, float sy, const Color& color,
                     Texture* layerTexture, const std::vector<FontGlyph>& table, float maxWidth);

    // A text as it reached the screen (under the 2D matrix of the time; not
    // into offscreen targets): its digits' height and its glyphs' box in
    // pixels of the drawable (x right, y down from the top-left corner), its
    // colour and, when drawn outlined, the outline's.
    struct DrawnText {
        const char* text = nullptr;
        float digitPixels = 0;
        float box[4] = {0, 0, 0, 0};  // left, top, right, bottom
        Color colour;
        bool outlined = false;
        Color outline;
    };
    // Told of each text drawn on the screen, whoever drew it. Null: nobody.
    using DrawnTextObserver = void (*)(const DrawnText& text);
    static void setDrawnTextObserver(DrawnTextObserver observer);

    bool isLoaded() const { return !glyphs.empty(); }
    // The height of a digit ("0") at scale 1, in drawing units (loads the
    // atlas for its size); 0 without the glyph or a loaded atlas.
    float digitHeight();
    bool hasOutline() const { return !outlineGlyphs.empty(); }
    // Entry 2-20 of the colour table.
    void setColor(int32_t index, const Color& color);

    FontMetricsHeader header;
    std::vector<FontGlyph> glyphs;
    std::vector<FontGlyph> outlineGlyphs;
    Texture* texture = nullptr;
    Texture* outlineTexture = nullptr;
    Color colors[kColorCount + 1] = {};  // entries 1-20; 1 is never read
    float textureScale = 1;
    float spacing = -2;
    float verticalOffset = 0;
    FreeTypeAtlas::EmbeddedIconRenderer* iconRenderer = nullptr;

private:
    bool loadLayer(const char* texturePath, const char* metricsPath, int32_t packSlot, bool outline);
    void reportDrawn(const char* text, float sy, const float ink[4], const Color& color);
    // Set while drawTextOutlined draws its letters over their outline.
    bool m_outlinePending = false;
    Color m_pendingOutline;
};

// The process's main font, and the loader the language set-up calls with a
// font set (both layers released, then loaded).
BitmapFont& mainFont();
void installMainFontLoader();

}  // namespace f
