#pragma once

#include <cstdint>

class String;

// Human-readable span such as "1h 2min 5sec". Compact mode keeps only the two
// largest units ("1h 2min", "2days 4h", "2min 5sec").
String formatTimeSpan(int32_t seconds, bool compact);
