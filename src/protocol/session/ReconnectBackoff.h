#pragma once

#include <cstdint>

namespace Zenthar {

// How the connection retries after a failed attempt (a connection that ends
// before the login is answered, an unreadable login reply, a refusal that
// asks for a fresh login, a redirect).
struct ReconnectPolicy {
    // The first retry goes at once; the next waits firstDelay, then twice
    // that each time, never more than maxDelay.
    int32_t firstDelayMilliseconds = 500;
    int32_t maxDelayMilliseconds = 30000;
    // Failed attempts in a row before the game is told, as for a lost connection.
    int32_t maxAttempts = 8;
    // Each wait is shortened by up to this share, so that many clients
    // dropped at once do not come back in step.
    int32_t jitterPercent = 25;
};

// Counts failed attempts in a row and gives the wait before the next one.
class ReconnectBackoff {
public:
    explicit ReconnectBackoff(const ReconnectPolicy& policy = ReconnectPolicy(), uint32_t seed = 1);

    // Records a failure; false once more than maxAttempts failed in a row
    // (the counter then starts again).
    bool recordFailure();
    void reset() { m_failures = 0; }
    int32_t getFailures() const { return m_failures; }
    // The wait before the next attempt after the failures recorded so far.
    int32_t nextDelayMilliseconds();
    // The wait without jitter after this many failures in a row.
    static int32_t baseDelayMilliseconds(const ReconnectPolicy& policy, int32_t failures);

private:
    ReconnectPolicy m_policy;
    int32_t m_failures;
    uint32_t m_random;
};

} // namespace Zenthar
