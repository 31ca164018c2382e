#pragma once

#include <cstdint>

namespace kv {

// Counter ticks of a timed battle's phases.
struct BattlePhaseCounts {
    uint64_t ai = 0;
    uint64_t physics = 0;
};

// Where the ticks of a timed battle go, on this thread: counter readings
// around the AI's thinking and the world's physics step, taken only while
// the clock runs. The counter is the processor's time-stamp counter where
// there is one: a few cycles a reading, where the monotonic clock costs tens
// of nanoseconds and the AI's thinking alone often takes less. Counts give
// shares of a span; the span's own length comes from another clock.
class BattlePhaseClock {
public:
    using Counts = BattlePhaseCounts;

    // Starting zeroes the counts.
    static void setRunning(bool running);
    static bool running() { return t_running; }
    static const Counts& counts() { return t_counts; }
    static uint64_t now();

    // Adds the time from construction to destruction to one of the counts.
    class Scope {
    public:
        explicit Scope(uint64_t Counts::*phase) : m_phase(phase), m_start(t_running ? now() : 0) {}
        ~Scope()
        {
            if (t_running) {
                t_counts.*m_phase += now() - m_start;
            }
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        uint64_t Counts::*m_phase;
        uint64_t m_start;
    };

private:
    static inline constinit thread_local bool t_running = false;
    static inline constinit thread_local Counts t_counts{};
};

} // namespace kv
