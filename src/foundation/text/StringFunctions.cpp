/*
 * Helpers for copying a C string, replacing substrings in place and strictly parsing a bounded
 * decimal number.
 */
#include "foundation/text/StringFunctions.h"

#include <charconv>
#include <cstring>

char* duplicateCString(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = new char[n];
    memcpy(copy, text, n);
    return copy;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Resuming behind the inserted text keeps "a" to "aa" from matching its own output
        // forever.
        at += to.size();
    }
}

bool parseWholeDecimal(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    const char* end = text.data() + text.size();
    int64_t read = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, read, 10);
    // from_chars stops at the first byte that is no digit: "12x" reads as 12, but stop != end
    // rejects it.
    if (text.empty() || error != std::errc() || stop != end || read < low || read > high) return false;
    value = read;
    return true;
}
