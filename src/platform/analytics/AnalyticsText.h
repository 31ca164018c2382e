#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// The longest text one record field carries.
constexpr size_t kAnalyticsMaxTextBytes = 4096;

// Player and server texts made safe for a record: invalid UTF-8 bytes become
// U+FFFD and a text longer than kAnalyticsMaxTextBytes is cut at a
// character boundary.
std::string analyticsCleanText(std::string_view text);

// Appends text as a JSON string literal (quotes included). The text is
// cleaned first, so the output is always valid JSON.
void appendAnalyticsJsonString(std::string& out, std::string_view text);

// A price text as a number, read with a decimal point whatever the locale:
// leading blanks, then the longest number prefix; 0 when there is none or it
// is not finite.
double analyticsParsePrice(std::string_view text);

} // namespace kv
