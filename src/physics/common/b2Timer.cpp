#include "physics/common/b2Timer.h"

#include <atomic>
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

namespace
{

std::atomic<bool> b2StepClockRunning{false};
std::atomic<int64_t> b2StepClockTotal{0};

// Monotonic time, not the thread's processor time: a processor-time clock is
// a system call on some machines (1.4 microseconds a reading in a virtual
// machine, two readings a step: 8 % of a whole battle's time), where the
// monotonic clock is read in user space (about 30 ns). On a core the thread
// has to itself the two are the same.
int64_t b2StepClockThreadNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
