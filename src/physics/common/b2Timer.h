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
