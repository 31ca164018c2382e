#include "physics/common/b2Timer.h"

#include <sys/time.h>

b2Timer::b2Timer() : m_start(nowNanoseconds()) {}

void b2Timer::Reset() { m_start = nowNanoseconds(); }

float b2Timer::GetMilliseconds() const
{
    return static_cast<float>(nowNanoseconds() - m_start) * 0.000001f;
}

int64_t b2Timer::nowNanoseconds()
{
    timeval t;
    gettimeofday(&t, nullptr);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + static_cast<int64_t>(t.tv_usec) * 1000;
}
