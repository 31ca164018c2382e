/*
 * Breaks text into lines in two ways, both measured with the font at the given scale. wrapLines
 * walks code points through uiLayoutStep and records byte offsets into the caller's text, so its
 * records mean nothing without that text. layoutTextArea measures whole words, stores each line as
 * its own string, and uses uiLayoutStep just for words too long for a line. Neither keeps state
 * between calls.
 */
#include "engine/ui/UITextLayout.h"

#include <algorithm>

#include "engine/gfx/BitmapFont.h"

namespace f {

namespace {

// One UTF-8 code point at pos, read as the bitmap font reads it.
int32_t uiLayoutNextCode(const char* text, size_t& pos)
{
    const char* at = text + pos;
    const int32_t code = fontNextCodePoint(at);
    // A negative code leaves pos in place, so the caller still knows where reading stopped.
    if (code >= 0) {
        pos = static_cast<size_t>(at - text);
    }
    return code;
}

// Advance of one glyph; codes beyond the table measure as "?".
float uiLayoutGlyphAdvance(const BitmapFont& font, int32_t code, float sx)
{
    size_t index = static_cast<size_t>(code);
    if (index >= font.glyphs.size()) {
        index = '?';
    }
    // A table too short to hold even "?" gives no width instead of an out-of-range read.
    if (index >= font.glyphs.size()) {
        return 0.0f;
    }
    return (font.spacing + static_cast<float>(font.glyphs[index].advance)) * sx;
}

// The width of the code point at pos (stepping over a control pair as the
// font does); false when the text ends there.
bool uiLayoutStep(const BitmapFont& font, const char* text, size_t& pos, float sx, float sy, int32_t& code,
                  float& advance)
{
    code = uiLayoutNextCode(text, pos);
    advance = 0.0f;
    if (code <= 0) {
        return false;
    }
    // A colour switch takes no width, but its index byte must be consumed here or it would be
    // measured as text. A pair cut off by the end of the text ends the walk.
    if (code == 1) {
        return uiLayoutNextCode(text, pos) > 0;
    }
    if (code == 2) {
        const int32_t icon = uiLayoutNextCode(text, pos);
        if (icon <= 0) {
            return false;
        }
        // Icons are sized from the vertical scale, whereas glyph advances use the horizontal one.
        const float size = sy * static_cast<float>(font.header.lineHeight);
        advance = font.iconRenderer != nullptr ? font.iconRenderer->measureIcon(icon, size) : BitmapFont::kNoIconAdvance;
        return true;
    }
    // The other control codes succeed with zero width, which is how a line feed reaches wrapLines.
    if (code > 30) {
        advance = uiLayoutGlyphAdvance(font, code, sx);
    }
    return true;
}

}  // namespace

int32_t wrapLines(const BitmapFont& font, const char* text, UINodeItemText::Line* lines, int32_t capacity,
                  float scale, float maxWidth)
{
    if (text == nullptr || lines == nullptr || capacity <= 0) {
        return 0;
    }
    constexpr size_t kOffsetLimit = 0xFFFF;
    int32_t count = 0;
    auto emit = [&](size_t start, size_t end, float width) {
        // Empty ranges are dropped, so two line feeds in a row leave no blank line in the result.
        if (end > start && count < capacity) {
            lines[count++] = UINodeItemText::Line{static_cast<uint16_t>(start), static_cast<uint16_t>(end - start),
                                                  width};
        }
    };
    // The open line runs from lineStart to pos and is width wide. breakPos is its latest blank and
    // breakWidth the width before that blank. With glyphs 10 wide and maxWidth 50, "ab cdef"
    // overflows at 'e'; the line "ab" is emitted with width 20 and scanning resumes at offset 3.
    size_t lineStart = 0;
    size_t pos = 0;
    float width = 0.0f;
    bool haveBreak = false;
    size_t breakPos = 0;
    float breakWidth = 0.0f;
    while (count < capacity) {
        // Offsets are stored in 16 bits. A line that itself starts past the limit is discarded by
        // emit, because its clipped end is not after its start.
        if (pos > kOffsetLimit) {
            emit(lineStart, std::min(pos, kOffsetLimit), width);
            break;
        }
        size_t next = pos;
        int32_t code = 0;
        float advance = 0.0f;
        if (!uiLayoutStep(font, text, next, scale, scale, code, advance)) {
            emit(lineStart, pos, width);
            break;
        }
        if (code == '\n') {
            emit(lineStart, pos, width);
            lineStart = pos = next;
            width = 0.0f;
            haveBreak = false;
            continue;
        }
        // Requiring pos beyond lineStart puts at least one code point on a line. Without it a
        // glyph wider than maxWidth would be retried forever.
        if (width + advance > maxWidth && pos > lineStart) {
            if (code == ' ') {
                // The blank that overflows is the break itself: the words
                // before it fit.
                emit(lineStart, pos, width);
                lineStart = pos = next;
            } else if (haveBreak) {
                emit(lineStart, breakPos, breakWidth);
                // Going back to just after the blank means the code points already passed are
                // measured again for the new line.
                lineStart = pos = breakPos + 1;
            } else {
                emit(lineStart, pos, width);
                lineStart = pos;
            }
            width = 0.0f;
            haveBreak = false;
            continue;
        }
        if (code == ' ') {
            haveBreak = true;
            breakPos = pos;
            breakWidth = width;
        }
        width += advance;
        pos = next;
    }
    return count;
}

Size2 layoutTextArea(const BitmapFont& font, const std::string& text, float sx, float sy, float limit,
                     std::vector<UINodeItemTextArea::Line>& lines)
{
    lines.clear();
    if (text.empty()) {
        return Size2{0, 0};
    }
    const float b = sx * font.spacing;
    const float blank = font.measureText(" ", sx, sy);
    const float lineHeight = sy * static_cast<float>(font.header.lineHeight);
    float widest = 0.0f;
    // Pending lines carry a blank after each word; trimming before measuring keeps it out of the
    // stored width.
    auto emit = [&](std::string line) {
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        const float width = font.measureText(line.c_str(), sx, sy);
        widest = std::max(widest, width);
        lines.push_back(UINodeItemTextArea::Line{std::move(line), width});
    };

    size_t paragraphStart = 0;
    for (;;) {
        size_t paragraphEnd = text.find('\n', paragraphStart);
        if (paragraphEnd == std::string::npos) {
            paragraphEnd = text.size();
        }
        std::string pending;
        float running = 0.0f;
        bool anyWord = false;
        size_t i = paragraphStart;
        while (i < paragraphEnd) {
            const char c = text[i];
            // Slashes separate words and are not kept: "a/b" comes out as "a b" when both fit on a
            // line.
            if (c == ' ' || c == '/' || c == '\0') {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < paragraphEnd && text[j] != ' ' && text[j] != '/' && text[j] != '\0') {
                ++j;
            }
            const std::string word = text.substr(i, j - i);
            i = j;
            anyWord = true;
            const float m = font.measureText(word.c_str(), sx, sy);
            if (m + b > limit) {
                // Cut by code points: each piece ends with the one that
                // reaches the limit.
                if (!pending.empty()) {
                    emit(pending);
                    pending.clear();
                }
                size_t pieceStart = 0;
                size_t pos = 0;
                float width = 0.0f;
                for (;;) {
                    int32_t code = 0;
                    float advance = 0.0f;
                    const bool more = uiLayoutStep(font, word.c_str(), pos, sx, sy, code, advance);
                    if (!more) {
                        if (pos > pieceStart || code != 0) {
                            // An invalid byte ends the measured word; keep
                            // what the font would show of it.
                            pos = code < 0 ? word.size() : pos;
                        }
                        if (word.size() > pieceStart) {
                            emit(word.substr(pieceStart));
                        }
                        break;
                    }
                    width += advance;
                    // A piece may exceed the limit by part of its last glyph: with advances of 20
                    // and a limit of 50 it closes after three, at 60.
                    if (width >= limit) {
                        emit(word.substr(pieceStart, pos - pieceStart));
                        pieceStart = pos;
                        width = 0.0f;
                    }
                }
                // The remainder is already a line of its own, so the next word starts a new one.
                running = 0.0f;
            } else if (running + m <= limit) {
                pending += word;
                pending += ' ';
                // The gap after the word is counted in advance. With words 20 wide, spacing 1, a
                // blank of 5 and a limit of 50, running is 27 after the first word; the second
                // fits at 47 and leaves 54, so the third wraps.
                running += m + b + blank + b;
            } else {
                emit(pending);
                pending = word + " ";
                running = m + b + blank + b;
            }
        }
        // A paragraph without words still takes a line, so blank lines add height here, and a line
        // feed at the end of the text adds one more.
        if (!anyWord) {
            lines.push_back(UINodeItemTextArea::Line{std::string(), 0.0f});
        } else if (!pending.empty()) {
            emit(pending);
        }
        if (paragraphEnd >= text.size()) {
            break;
        }
        paragraphStart = paragraphEnd + 1;
    }
    return Size2{widest, lineHeight * static_cast<float>(lines.size())};
}

}  // namespace f
