#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text units shared by the text-entry model, its platform binding and the
// system-font rasteriser: the model edits UTF-16 (the units its indices
// count), the engine side speaks code points and UTF-8.
namespace f::text {

// Pasted and server-supplied text is capped before it reaches an edit, so a
// hostile clipboard cannot grow a field without bound in one step.
constexpr size_t kMaxExternalBytes = 64 * 1024;

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::u16string utf16FromUtf8(std::string_view utf8);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, so the result is valid.
std::string utf8FromUtf16(std::u16string_view utf16);
// UTF-8 to code points; invalid sequences become U+FFFD.
std::u32string codepointsFromUtf8(std::string_view utf8);

// UTF-16 with every lone surrogate replaced by U+FFFD.
std::u16string validUtf16(std::u16string_view utf16);

// Outside text (clipboard, server names) made fit for a field: at most
// kMaxExternalBytes of UTF-8 (cut on a character boundary), invalid UTF-8
// replaced, carriage returns and every control character except the newline
// dropped.
std::u16string cleanExternalText(std::string_view utf8);

// Index conversion between UTF-16 units and code points (of valid UTF-16:
// a pair is one code point, an index inside it counts the pair); indices
// past the text clamp to its end.
size_t codepointIndexOfUnit(std::u16string_view text, size_t unitIndex);
size_t unitIndexOfCodepoint(std::u16string_view text, size_t codepointIndex);

// True where index lies between two code points (0 and the length count).
bool isCodepointBoundary(std::u16string_view text, size_t index);

// The composed-character boundary at or before / at or after index. Only
// the text near the index is examined (from a place where a boundary is
// certain), so edits of a long field stay cheap.
size_t graphemeStartAtOrBefore(std::u16string_view text, size_t index);
size_t graphemeEndAtOrAfter(std::u16string_view text, size_t index);

// Composed-character (extended grapheme cluster) boundaries of a text.
class GraphemeBreaks {
public:
    explicit GraphemeBreaks(std::u16string_view text);
    // The last boundary at or before index / the first at or after it.
    size_t startAtOrBefore(size_t index) const;
    size_t endAtOrAfter(size_t index) const;
    bool isBoundary(size_t index) const;

private:
    std::vector<char> m_breaks;  // m_breaks[i]: a boundary lies before unit i; one more for the end
};

}  // namespace f::text
