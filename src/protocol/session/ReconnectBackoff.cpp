/*
 * Turns a count of failures in a row into a doubling, capped wait, then shortens it by seeded
 * jitter.
 */
#include "protocol/session/ReconnectBackoff.h"

#include <algorithm>

namespace Zenthar {

// A zero seed becomes 1, because xorshift never leaves zero.
ReconnectBackoff::ReconnectBackoff(const ReconnectPolicy& policy, uint32_t seed)
    : m_policy(policy)
    , m_failures(0)
    , m_random(seed != 0 ? seed : 1)
{
}

bool ReconnectBackoff::recordFailure()
{
    ++m_failures;
    if (m_failures <= m_policy.maxAttempts)
        return true;
    m_failures = 0;
    return false;
}

int32_t ReconnectBackoff::baseDelayMilliseconds(const ReconnectPolicy& policy, int32_t failures)
{
    if (failures <= 1)
        return 0;
    int64_t delay = std::max(policy.firstDelayMilliseconds, 0);
    // With 500 and 30000, failure 2 waits 500, failure 4 waits 2000, and failure 8 reaches 32000,
    // cut to 30000.
    for (int32_t k = 2; k < failures && delay < policy.maxDelayMilliseconds; ++k)
        delay *= 2;
    return static_cast<int32_t>(std::min<int64_t>(delay, std::max(policy.maxDelayMilliseconds, 0)));
}

int32_t ReconnectBackoff::nextDelayMilliseconds()
{
    const int32_t base = baseDelayMilliseconds(m_policy, m_failures);
    const int32_t percent = std::clamp(m_policy.jitterPercent, 0, 100);
    if (base == 0 || percent == 0)
        return base;
    // xorshift32: jitter needs spread, not strength.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    // A base of 2000 at 25 percent gives span 500, so the wait lies between 1500 and 2000.
    const int64_t span = static_cast<int64_t>(base) * percent / 100;
    return base - static_cast<int32_t>(m_random % static_cast<uint32_t>(span + 1));
}

} // namespace Zenthar
