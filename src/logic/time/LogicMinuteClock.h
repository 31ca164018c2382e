#pragma once

#include <cstdint>

// Where the minute stamps of newly made cards come from. The client uses the
// system clock; the progress simulator passes its simulated one so that a
// run gives the same cards, stamps included, every time.
class LogicMinuteClock {
public:
    virtual ~LogicMinuteClock() = default;
    virtual int32_t getCurrentMinute() const = 0;

    // Minutes since 1970-01-01 UTC.
    static const LogicMinuteClock& system();
};
