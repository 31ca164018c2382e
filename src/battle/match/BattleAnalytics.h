#pragma once

#include <cstdint>

namespace kv {

// The battle's analytics reports: the opponent idle for 45, 60, 90 or 120
// seconds, the opponent dropping in quick runs, and the start and end of
// the tutorial stages. The base sends nothing.
class BattleAnalytics {
public:
    virtual ~BattleAnalytics();
    virtual void reportOpponentIdle(int tick);
    virtual void reportOpponentSpam(int tick);
    virtual void logLevelStart(const char* name);
    virtual void logLevelEnd(const char* name, bool success, uint32_t seconds);
    // Wall-clock milliseconds, for the stage durations only (never the simulation).
    virtual uint32_t nowMilliseconds();
};

} // namespace kv
