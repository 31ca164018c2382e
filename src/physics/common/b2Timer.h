#pragma once

#include <cstdint>

// Wall-clock timer for step profiling; never feeds the simulation.
class b2Timer
{
public:
    b2Timer();

    void Reset();
    float GetMilliseconds() const;

private:
    static int64_t nowNanoseconds();

    int64_t m_start;
};
