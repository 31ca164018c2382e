#pragma once

#include <cstdint>

// Wall-clock timer for step profiling; never feeds the simulation. A timer
// made stopped never reads the clock and always reads 0, so profiling that
// nobody asked for costs nothing.
class b2Timer
{
public:
    explicit b2Timer(bool running = true);

    void Reset();
    float GetMilliseconds() const;

private:
    static int64_t nowNanoseconds();

    int64_t m_start;
    bool m_running;
};

// A process-wide clock of world steps for reports of where a program's time
// goes (off by default; never feeds the simulation). While it runs, every
// b2World::Step adds the monotonic time spent inside it (the processor
// time of its thread when the thread has its core to itself).
namespace b2StepClock
{
void SetRunning(bool running);
bool Running();
// Step time added up since the clock was last started.
int64_t Nanoseconds();

// Times one step when the clock runs.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    int64_t m_start;
};
}  // namespace b2StepClock
