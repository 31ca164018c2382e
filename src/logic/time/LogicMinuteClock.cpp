/*
 * Provides the system-time clock as one shared object, built on first use, which drops the
 * fraction of a minute.
 */
#include "logic/time/LogicMinuteClock.h"

#include "foundation/system/Clock.h"

namespace {

class SystemMinuteClock final : public LogicMinuteClock {
public:
    int32_t getCurrentMinute() const override { return static_cast<int32_t>(getSystemTimeSeconds() / 60.0); }
};

} // namespace

const LogicMinuteClock& LogicMinuteClock::system()
{
    static const SystemMinuteClock clock;
    return clock;
}
