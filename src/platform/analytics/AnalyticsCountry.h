#pragma once

#include <string>
#include <string_view>

namespace kv {

// Where Debian's iso-codes package keeps its ISO 3166-1 table.
constexpr const char* kAnalyticsIsoCountryTable = "/usr/share/iso-codes/json/iso_3166-1.json";

// The territory of a POSIX locale name ("en_US.UTF-8@euro" gives "US");
// empty when the name has none ("C", "C.UTF-8", "POSIX", "de").
std::string analyticsLocaleTerritory(std::string_view locale);

// The locale the process runs in: LC_ALL, else LANG (the first one set).
std::string analyticsProcessLocale();

// The English name (the common name where the table gives one) of a
// two-letter country code from the ISO 3166-1 table
// at tablePath; "Unknown" without a code. A missing or damaged table also
// gives "Unknown" and sets error to the reason (otherwise error is cleared).
std::string analyticsCountryName(const std::string& code, const std::string& tablePath, std::string& error);
// The same over the table's text; error names what is wrong with it.
std::string analyticsCountryNameFromTable(const std::string& code, std::string_view table, std::string& error);

} // namespace kv
