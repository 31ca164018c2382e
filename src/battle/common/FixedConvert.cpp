#include "battle/common/FixedConvert.h"

#include <cmath>
#include <cstring>

namespace kv {

static int32_t truncateSaturating(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return INT32_MAX;
    }
    if (v <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

int32_t fixed(float p)
{
    // Exact in double: the product of a float and a power of two.
    return truncateSaturating(static_cast<double>(p) * 65536.0);
}

int32_t tickCount(float p)
{
    return truncateSaturating(static_cast<double>(p));
}

uint32_t floatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

float bitsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace kv
