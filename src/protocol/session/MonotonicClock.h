#pragma once

#include <cstdint>

namespace Zenthar {

// The session's time source for round trips and reply ages: monotonic
// milliseconds from an arbitrary origin. Tests install a clock they move.
class MonotonicClock {
public:
    virtual ~MonotonicClock();
    virtual int64_t nowMilliseconds() = 0;
};

// The process's steady clock.
class SteadyMonotonicClock : public MonotonicClock {
public:
    int64_t nowMilliseconds() override;
};

} // namespace Zenthar
