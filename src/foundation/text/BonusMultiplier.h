#pragma once

#include <cstdint>

class String;

namespace kv {

// The factor (100 + percent) / 100 as shown with a boost: "1.5", "2.25",
// "2"; the empty text for a percent of 0 or less.
String formatBonusMultiplier(int32_t percent);

} // namespace kv
