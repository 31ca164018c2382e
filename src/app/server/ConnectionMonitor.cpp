/*
 * Compares each frame's reply age with the previous frame's, so threshold events fire on the
 * crossing and not on every frame above it. The age is stored last because the checks before it
 * need the old value.
 */
#include "app/server/ConnectionMonitor.h"

namespace kv {

void ConnectionMonitor::reset()
{
    m_previousAge = -1;
    m_frames = 0;
}

void ConnectionMonitor::update(int32_t age, int32_t rtt, bool inBattle, Sink& sink)
{
    // An answer just arrived: a slow one is worth a report.
    if (age < m_previousAge && rtt > 500) {
        sink.reportEvent(rtt > 2000 ? "Ping > 2000" : (rtt > 1000 ? "Ping > 1000" : "Ping > 500"), rtt);
    }

    static const int32_t kKeepAliveSteps[] = {6000, 10000, 20000, 30000, 38000};
    static const char* const kKeepAliveNames[] = {"Keep Alive > 6000", "Keep Alive > 10000", "Keep Alive > 20000",
                                                  "Keep Alive > 30000", "Keep Alive > 38000"};
    bool crossed = false;
    int32_t highest = -1;
    // A jump over several steps gives one event, for the highest: from 5000 to 12000 crosses 6000
    // and 10000 and reports "Keep Alive > 10000".
    for (int32_t i = 0; i < 5; ++i) {
        if (age > kKeepAliveSteps[i]) {
            highest = i;
            if (m_previousAge <= kKeepAliveSteps[i]) {
                crossed = true;
            }
        }
    }
    if (crossed) {
        sink.reportEvent(kKeepAliveNames[highest], age);
    }

    ++m_frames;
    // True at frames 420, 3120, 5820 and so on, counted from the last reset.
    if (m_frames % 2700 == 420) {
        sink.reportKeepAlive(rtt, age);
    }

    const int32_t limit = inBattle ? BattleRttLimit : MenuRttLimit;
    if (rtt >= limit || age >= LagAge) {
        sink.showLagIcon(inBattle, age > 9999, rtt > limit);
        if (age >= DisconnectAge && !inBattle) {
            // The event goes out once, but dropConnection() is called each frame while the age
            // stays this high.
            if (m_previousAge < DisconnectAge) {
                sink.reportEvent("Lag Disconnect", age);
            }
            sink.dropConnection();
        }
    }
    m_previousAge = age;
}

}  // namespace kv
