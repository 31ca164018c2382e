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
    if (value > min) {
        return value < max ? value : max;
    }
    return min;
}
