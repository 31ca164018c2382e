/*
 * Picks and limits signed 32-bit values by plain comparison.
 */
#include "foundation/util/LogicMath.h"

int32_t LogicMath::max(int32_t a, int32_t b)
{
    return b < a ? a : b;
}

int32_t LogicMath::min(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

int32_t LogicMath::clamp(int32_t value, int32_t min, int32_t max)
{
    // With min 5 and max 3, value 4 gives 5 but value 9 gives 3.
    if (value > min) {
        return value < max ? value : max;
    }
    return min;
}

int32_t LogicMath::saturate(int64_t value)
{
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}
