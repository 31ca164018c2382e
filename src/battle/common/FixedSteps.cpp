/*
 * Integer division, roots and angle functions for 16.16 values, with the trigonometry left to the
 * sling code.
 */
#include "battle/common/FixedSteps.h"

#include "battle/match/SlingLaunch.h"
#include "physics/common/b2Fixed.h"

namespace kv {

int32_t fixedDiv(int32_t a, int32_t b)
{
    if (b == 0) {
        return 0;
    }
    return static_cast<int32_t>(b2Fixed::div64(static_cast<int64_t>(a) * 65536, b));
}

int32_t fixedThroughFloat(int32_t raw)
{
    // A float holds 24 significant bits, so larger values can lose low bits here: 16777217 becomes
    // 16777216.
    const float f = static_cast<float>(raw) / 65536.0f;
    return b2Fixed::fromFloat(f).raw();
}

uint64_t integerSqrt(uint64_t n)
{
    uint64_t root = 0;
    uint64_t bit = uint64_t(1) << 62;
    // Finds the largest power of four not above n; zero ends with bit 0.
    while (bit > n) {
        bit >>= 2;
    }
    while (bit != 0) {
        // For n = 10, bits 4 and 1 both fit, giving root 3 with 1 left over.
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

int32_t fixedSqrt(int32_t raw)
{
    // sqrt(raw / 65536) x 65536 = sqrt(raw << 16).
    return raw <= 0 ? 0 : static_cast<int32_t>(integerSqrt(static_cast<uint64_t>(raw) << 16));
}

int32_t fixedSine(int32_t angle)
{
    return sling::sine(sling::wrapAngle(angle));
}

int32_t fixedCosine(int32_t angle)
{
    return sling::cosine(angle);
}

} // namespace kv
