#include "platform/text/TextUnits.h"

#include <unigbrk.h>
#include <utf8.h>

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
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (isLeadSurrogateUnit(utf16[i]) && i + 1 < utf16.size() && isTrailSurrogateUnit(utf16[i + 1])) {
            cp = 0x10000 + ((char32_t(utf16[i]) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        utf8::unchecked::append(uint32_t(cp), std::back_inserter(out));
    }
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
    size_t count = 0;
    size_t i = 0;
    while (i < unitIndex && i < text.size()) {
        const char16_t u = text[i];
        i += (u >= 0xD800 && u <= 0xDFFF) ? 2 : 1;
        ++count;
    }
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
