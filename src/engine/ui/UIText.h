#pragma once

#include <cstdint>
#include <string>

namespace f {

// Number prefixes of a text: at most length characters are read from chars
// (which needs no terminating zero), stopping at the first character that
// does not fit; consumed tells how many were used. Integers wrap at 32 bits.
uint32_t parseUnsignedPrefix(const char* chars, int32_t length, int32_t& consumed);
// One leading '-' allowed (consumed, result negated).
int32_t parseSignedPrefix(const char* chars, int32_t length, int32_t& consumed);
// [-]digits[.digits]; a second '.' ends it. "-" alone gives -0.
float parseFloatPrefix(const char* chars, int32_t length, int32_t& consumed);
// Hexadecimal digits of either case, no "0x" prefix skipped.
uint32_t parseHexPrefix(const char* chars, int32_t length, int32_t& consumed);

namespace Ui {

// Control bytes the bitmap font understands inside a text.
constexpr char RICH_COLOUR = 0x01;  // then the colour table index
constexpr char RICH_ICON = 0x02;    // then the icon index

// The index byte of a tag character: 'a'..'z' give 11..36 (10 is the line
// feed), every other character c - 48.
uint8_t richTextIndex(char c);

// Tags [Cx] and [Ix] become colour and icon switches, any other
// four-character bracket tag vanishes, a backslash-n becomes a line feed. A
// '[' too close to the end for a whole tag ends the text there.
std::string parseRichText(const std::string& text);

}  // namespace Ui
}  // namespace f
