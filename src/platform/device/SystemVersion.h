#pragma once

#include <string>
#include <string_view>

namespace f {

// Numeric comparison of dotted version texts: "10.3" < "11" < "11.0.1" <
// "12.0"; missing components count as 0 ("11" equals "11.0"), and a component
// reads its leading digits only (so "9b" reads as 9, and an empty text as 0).
// Result below, equal to or above 0, as strcmp.
int compareVersions(std::string_view a, std::string_view b);

// The system version the version rules compare against (the desktop setting,
// "14.0" unless configured).
const std::string& systemVersion();
void setSystemVersion(const std::string& version);

// systemVersion() compares at least as high as version.
bool systemVersionAtLeast(std::string_view version);

}  // namespace f
