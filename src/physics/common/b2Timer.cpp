#include "physics/common/b2Timer.h"

#include <atomic>
#include <chrono>

#include <time.h>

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

namespace
{

std::atomic<bool> b2StepClockRunning{false};
std::atomic<int64_t> b2StepClockTotal{0};

int64_t b2StepClockThreadNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

void b2StepClock::SetRunning(bool running)
{
    if (running)
        b2StepClockTotal.store(0, std::memory_order_relaxed);
    b2StepClockRunning.store(running, std::memory_order_relaxed);
}

bool b2StepClock::Running()
{
    return b2StepClockRunning.load(std::memory_order_relaxed);
}

int64_t b2StepClock::Nanoseconds()
{
    return b2StepClockTotal.load(std::memory_order_relaxed);
}

b2StepClock::Scope::Scope() : m_start(Running() ? b2StepClockThreadNanoseconds() : -1) {}

b2StepClock::Scope::~Scope()
{
    if (m_start >= 0)
        b2StepClockTotal.fetch_add(b2StepClockThreadNanoseconds() - m_start, std::memory_order_relaxed);
}
