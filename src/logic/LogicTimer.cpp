/*
 * Counts a duration down in ticks: start loads both counters, tick lowers the remaining one, and
 * the getters turn ticks back into seconds.
 */
#include "logic/LogicTimer.h"

LogicTimer::LogicTimer() : m_remainingTicks(0), m_totalTicks(0), m_endTimestamp(-1) {}

void LogicTimer::reset()
{
    m_remainingTicks = 0;
    m_totalTicks = 0;
    m_endTimestamp = -1;
}

void LogicTimer::start(int32_t seconds, int32_t timestamp)
{
    const int32_t ticks = static_cast<int32_t>(static_cast<uint32_t>(seconds) * TICKS_PER_SECOND);
    m_remainingTicks = ticks;
    m_totalTicks = ticks;
    // A restart keeps the first end time until reset puts -1 back.
    if (m_endTimestamp == -1) {
        m_endTimestamp = static_cast<int32_t>(static_cast<uint32_t>(timestamp) + static_cast<uint32_t>(seconds));
    }
}

bool LogicTimer::tick()
{
    if (m_remainingTicks < 1) {
        return false;
    }
    --m_remainingTicks;
    return m_remainingTicks == 0;
}

int32_t LogicTimer::ticksToSeconds(int32_t ticks)
{
    if (ticks < 1) {
        return 0;
    }
    // Adding 19 rounds up: 20 ticks give 1, 21 give 2; the 64-bit sum cannot overflow near the
    // int32 limit.
    const int32_t seconds = static_cast<int32_t>((static_cast<int64_t>(ticks) + 19) / TICKS_PER_SECOND);
    return seconds > 1 ? seconds : 1;
}

int32_t LogicTimer::getRemainingSeconds() const
{
    return ticksToSeconds(m_remainingTicks);
}

int32_t LogicTimer::getTotalSeconds() const
{
    return ticksToSeconds(m_totalTicks);
}
