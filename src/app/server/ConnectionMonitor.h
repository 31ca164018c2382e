#pragma once

#include <cstdint>

namespace kv {

// Watches the connection once per frame: reports slow pings and keep-alive
// ages to analytics, shows the lag icon, and drops a connection that has
// been silent for 40 s outside a battle (a battle keeps going on its own
// simulation and resynchronises later).
class ConnectionMonitor {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void reportEvent(const char* name, int32_t durationMs) = 0;
        virtual void reportKeepAlive(int32_t rttMs, int32_t ageMs) = 0;
        virtual void showLagIcon(bool inBattle, bool ageOver, bool rttOver) = 0;
        virtual void dropConnection() = 0;
    };

    static constexpr int32_t BattleRttLimit = 1500;
    static constexpr int32_t MenuRttLimit = 10000;
    static constexpr int32_t LagAge = 10000;
    static constexpr int32_t DisconnectAge = 40000;

    // age: milliseconds since the last keep-alive answer; rtt: round trip.
    void update(int32_t ageMs, int32_t rttMs, bool inBattle, Sink& sink);
    void reset();

    int32_t previousAge() const { return m_previousAge; }
    int32_t frames() const { return m_frames; }

private:
    int32_t m_previousAge = -1;
    int32_t m_frames = 0;
};

}  // namespace kv
