#pragma once

namespace kv {

// The battle's analytics reports: the opponent idle for 45, 60, 90 or 120
// seconds, and the opponent dropping in quick runs. The base sends nothing.
class BattleAnalytics {
public:
    virtual ~BattleAnalytics();
    virtual void reportOpponentIdle(int tick);
    virtual void reportOpponentSpam(int tick);
};

} // namespace kv
