#pragma once

#include <cstdint>

class String;

// Human-readable span such as "1h 2min 5sec". Compact mode keeps only the two
// largest units ("1h 2min", "2 days 4h", "2min 5sec"). Each unit takes the
// loaded language's form ("TID_TIMESPAN_DAYS": "%d days", French "%d j");
// without one it is the number and the unit word ("2days").
String formatTimeSpan(int32_t seconds, bool compact);
