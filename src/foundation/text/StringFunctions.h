#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// New array (delete[]) holding a copy of text with its NUL; null for null.
char* duplicateCString(const char* text);

// Replaces every occurrence of from in text by to, searching on after each
// inserted text; an empty from changes nothing.
void replaceAll(std::string& text, const std::string& from, const std::string& to);

// The whole of text as a decimal number within [low, high]: an optional '-'
// and digits, nothing before or after them (a NUL byte is a byte like any
// other, so "5\0x" is no number). False leaves value alone.
bool parseWholeDecimal(std::string_view text, int64_t low, int64_t high, int64_t& value);
