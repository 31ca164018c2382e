// b2Sqrt over every one of the 2^32 raw inputs: floor of the exact root of
// raw · 65536 (r² ≤ d < (r + 1)²), 0 for negative inputs. Too long for the
// sanitizer build; ctest runs it in optimised builds without sanitizers.

#include "physics/common/b2Math.h"

#include <cinttypes>
#include <cstdio>

int main()
{
    uint64_t bad = 0;
    for (uint64_t u = 0; u <= 0xFFFFFFFFull; ++u)
    {
        const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(u));
        const int64_t r = b2Sqrt(b2Fixed::fromRaw(x)).raw();
        const int64_t d = static_cast<int64_t>(x) * 65536;
        const bool ok = d < 0 ? r == 0 : (r * r <= d && (r + 1) * (r + 1) > d);
        if (!ok && bad++ < 10)
            std::printf("b2Sqrt(raw %" PRId32 ") = %" PRId64 "\n", x, r);
    }
    std::printf("%" PRIu64 " wrong roots of 2^32\n", bad);
    return bad == 0 ? 0 : 1;
}
