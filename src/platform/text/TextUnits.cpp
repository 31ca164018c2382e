#include "platform/text/TextUnits.h"

#include <unigbrk.h>
#include <utf8.h>

#include <algorithm>

namespace f::text {

namespace {

bool isLeadSurrogateUnit(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isTrailSurrogateUnit(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

std::string textUnitsValidUtf8(std::string_view utf8) {
    std::string valid;
    valid.reserve(utf8.size());
    utf8::replace_invalid(utf8.begin(), utf8.end(), std::back_inserter(valid), 0xFFFDu);
    return valid;
}

void textUnitsAppendUtf16(std::u16string& out, char32_t cp) {
    if (cp > 0xFFFF) {
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(char16_t(cp));
    }
}

}  // namespace

std::u32string codepointsFromUtf8(std::string_view utf8) {
    const std::string valid = textUnitsValidUtf8(utf8);
    std::u32string out;
    out.reserve(valid.size());
    auto it = valid.begin();
    while (it != valid.end()) out.push_back(char32_t(utf8::unchecked::next(it)));
    return out;
}

std::u16string utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (char32_t cp : codepointsFromUtf8(utf8)) textUnitsAppendUtf16(out, cp);
    return out;
}

std::string utf8FromUtf16(std::u16string_view utf16) {
    // Every listener callback carries the whole text: written straight into
    // a buffer sized for the worst case, then trimmed.
    std::string out(utf16.size() * 3, '\0');
    char* write = out.data();
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp < 0x80) {
            *write++ = char(cp);
            continue;
        }
        if (isLeadSurrogateUnit(utf16[i]) && i + 1 < utf16.size() && isTrailSurrogateUnit(utf16[i + 1])) {
            cp = 0x10000 + ((char32_t(utf16[i]) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        write = utf8::unchecked::append(uint32_t(cp), write);
    }
    out.resize(size_t(write - out.data()));
    return out;
}

std::u16string validUtf16(std::u16string_view utf16) {
    std::u16string out(utf16);
    for (size_t i = 0; i < out.size(); ++i) {
        if (isLeadSurrogateUnit(out[i]) && i + 1 < out.size() && isTrailSurrogateUnit(out[i + 1])) {
            ++i;
        } else if (out[i] >= 0xD800 && out[i] <= 0xDFFF) {
            out[i] = 0xFFFD;
        }
    }
    return out;
}

std::u16string cleanExternalText(std::string_view utf8) {
    if (utf8.size() > kMaxExternalBytes) {
        size_t cut = kMaxExternalBytes;
        // Back up to the start of a character so the cut adds no U+FFFD.
        while (cut > 0 && (uint8_t(utf8[cut]) & 0xC0) == 0x80) --cut;
        utf8 = utf8.substr(0, cut);
    }
    std::u16string out;
    out.reserve(utf8.size());
    for (char32_t cp : codepointsFromUtf8(utf8)) {
        const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
        if (control && cp != U'\n') continue;
        textUnitsAppendUtf16(out, cp);
    }
    return out;
}

size_t codepointIndexOfUnit(std::u16string_view text, size_t unitIndex) {
    // Code points starting before the index: the units that do not end a
    // pair (a loop the compiler vectorises; the caret is reported after
    // every edit). Stepping pair by pair gives the same on valid UTF-16,
    // which is all the model holds.
    const size_t end = std::min(unitIndex, text.size());
    size_t count = 0;
    for (size_t i = 0; i < end; ++i) count += (text[i] & 0xFC00) != 0xDC00 ? 1 : 0;
    // A unit index inside a pair counts the pair, which starts before it.
    return count;
}

size_t unitIndexOfCodepoint(std::u16string_view text, size_t codepointIndex) {
    size_t i = 0;
    for (size_t n = 0; n < codepointIndex && i < text.size(); ++n) {
        const char16_t u = text[i];
        i += (u >= 0xD800 && u <= 0xDFFF) ? 2 : 1;
    }
    return i < text.size() ? i : text.size();
}

bool isCodepointBoundary(std::u16string_view text, size_t index) {
    if (index == 0 || index >= text.size()) return index <= text.size();
    return !(isTrailSurrogateUnit(text[index]) && isLeadSurrogateUnit(text[index - 1]));
}

namespace {

// A boundary before an ASCII character (not a line feed) is certain unless a
// prepended mark (all at or above U+0600) precedes it, and no later decision
// looks back past such a character: a safe place to start examining.
bool isCertainGraphemeStart(std::u16string_view text, size_t index) {
    return index == 0 || (text[index] < 0x80 && text[index] != u'\n' && text[index - 1] < 0x600);
}

constexpr size_t kGraphemeWindow = 64;

size_t graphemeWindowStart(std::u16string_view text, size_t index) {
    size_t start = index > kGraphemeWindow ? index - kGraphemeWindow : 0;
    while (!isCertainGraphemeStart(text, start)) --start;
    return start;
}

}  // namespace

size_t graphemeStartAtOrBefore(std::u16string_view text, size_t index) {
    if (index >= text.size()) return text.size();
    const size_t start = graphemeWindowStart(text, index);
    const size_t end = std::min(text.size(), index + 2);  // the whole character at index
    const GraphemeBreaks breaks(text.substr(start, end - start));
    return start + breaks.startAtOrBefore(index - start);
}

size_t graphemeEndAtOrAfter(std::u16string_view text, size_t index) {
    if (index >= text.size()) return text.size();
    const size_t start = graphemeWindowStart(text, index);
    size_t end = std::min(text.size(), index + 2 + kGraphemeWindow);
    for (;;) {
        // The last position of a window is a forced boundary unless the
        // window reaches the text's end: only earlier ones are trusted.
        const GraphemeBreaks breaks(text.substr(start, end - start));
        for (size_t i = index; i < end; ++i) {
            if (breaks.isBoundary(i - start)) return i;
        }
        if (end == text.size()) return end;
        end = std::min(text.size(), end + kGraphemeWindow);
    }
}

GraphemeBreaks::GraphemeBreaks(std::u16string_view text) : m_breaks(text.size() + 1, 1) {
    if (!text.empty()) {
        u16_grapheme_breaks(reinterpret_cast<const uint16_t*>(text.data()), text.size(), m_breaks.data());
        // Never split a surrogate pair, whatever the text holds.
        for (size_t i = 1; i < text.size(); ++i) {
            if (!isCodepointBoundary(text, i)) m_breaks[i] = 0;
        }
    }
    m_breaks[0] = 1;
    m_breaks[text.size()] = 1;
}

size_t GraphemeBreaks::startAtOrBefore(size_t index) const {
    if (index >= m_breaks.size()) return m_breaks.size() - 1;
    while (index > 0 && !m_breaks[index]) --index;
    return index;
}

size_t GraphemeBreaks::endAtOrAfter(size_t index) const {
    const size_t end = m_breaks.size() - 1;
    if (index >= end) return end;
    while (!m_breaks[index]) ++index;
    return index;
}

bool GraphemeBreaks::isBoundary(size_t index) const { return index < m_breaks.size() && m_breaks[index]; }

}  // namespace f::text
