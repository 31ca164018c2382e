#include "physics/common/b2Timer.h"

#include <chrono>

b2Timer::b2Timer(bool running) : m_start(running ? nowNanoseconds() : 0), m_running(running) {}

void b2Timer::Reset()
{
    if (m_running)
        m_start = nowNanoseconds();
}

float b2Timer::GetMilliseconds() const
{
    if (!m_running)
        return 0.0f;
    return static_cast<float>(nowNanoseconds() - m_start) * 0.000001f;
}

int64_t b2Timer::nowNanoseconds()
{
    // Monotonic, to the nanosecond: a short step still reads above zero.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
