#pragma once

#include <cstdint>
#include <string>

namespace kv {

// text with every key replaced by value. A value left out (empty) or one
// ending in spaces must not leave two spaces in a row or one at either end:
// runs of spaces become one and the ends are trimmed ("Missing {0} gold"
// with nothing is "Missing gold").
std::string fillTextPart(std::string text, const std::string& key, const std::string& value);

// A change shown with its sign and no space: the language's forms of texts
// 1817 ("+%d") and 1818 ("-%d") with magnitude (the caller's digits of the
// absolute value, grouped or not) in place of "%d"; the magnitude alone for
// no change. Never "-0".
std::string signedChangeText(int64_t change, const std::string& magnitude);

} // namespace kv
