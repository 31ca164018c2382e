#include "foundation/text/BonusMultiplier.h"

#include "foundation/text/String.h"

namespace kv {

String formatBonusMultiplier(int32_t percent)
{
    if (percent <= 0) {
        return String();
    }
    // 64 bits: a percent near the top of the range must not wrap.
    const int64_t whole = (static_cast<int64_t>(percent) + 100) / 100;
    const int32_t rest = percent % 100;
    if (rest == 0) {
        return String::format("%lld", static_cast<long long>(whole));
    }
    if (rest % 10 == 0) {
        return String::format("%lld.%d", static_cast<long long>(whole), rest / 10);
    }
    return String::format("%lld.%d%d", static_cast<long long>(whole), rest / 10, rest % 10);
}

} // namespace kv
