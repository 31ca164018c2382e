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

void outlineRotation(float angle, float& c, float& s)
{
    if (!std::isfinite(angle)) {
        c = 1.0f;
        s = 0.0f;
        return;
    }
    constexpr double kHalfPi = 1.5707963267948966;
    constexpr double kTwoPi = 6.283185307179586;
    // fmod and floor are exact, so every build reduces to the same quadrant
    // and remainder in [-pi/4, pi/4].
    const double a = std::fmod(static_cast<double>(angle), kTwoPi);
    const double q = std::floor(a / kHalfPi + 0.5);
    const double y = a - q * kHalfPi;
    const double y2 = y * y;
    // Taylor series to the 13th and 14th power: below 1e-13 on the quarter turn.
    const double sinY =
        y * (1.0 - y2 / 6.0 * (1.0 - y2 / 20.0 * (1.0 - y2 / 42.0 * (1.0 - y2 / 72.0 * (1.0 - y2 / 110.0 *
                                                                                          (1.0 - y2 / 156.0))))));
    const double cosY =
        1.0 - y2 / 2.0 * (1.0 - y2 / 12.0 * (1.0 - y2 / 30.0 * (1.0 - y2 / 56.0 * (1.0 - y2 / 90.0 *
                                                                                   (1.0 - y2 / 132.0 * (1.0 - y2 / 182.0))))));
    switch (static_cast<int>(q) & 3) {
    case 0:
        c = static_cast<float>(cosY);
        s = static_cast<float>(sinY);
        break;
    case 1:
        c = static_cast<float>(-sinY);
        s = static_cast<float>(cosY);
        break;
    case 2:
        c = static_cast<float>(-cosY);
        s = static_cast<float>(-sinY);
        break;
    default:
        c = static_cast<float>(sinY);
        s = static_cast<float>(-cosY);
        break;
    }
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
