#pragma once

#include <cstdint>

#include "app/core/AppServices.h"
#include "app/server/ConnectionMonitor.h"

namespace kv {

class ServerHookTarget;

// The application's services over the real server session: the frame's
// server update, the connection's state, dropping and tearing down, the
// catch-up after the background, and the connection monitor fed from the
// message manager's keep-alive age and round trip. The lag icon goes to the
// client platform's seam; analytics events to the target's event report.
class SessionAppServices : public AppServices, private ConnectionMonitor::Sink {
public:
    explicit SessionAppServices(ServerHookTarget* target = nullptr) : m_target(target) {}

    bool hasServerConnection() override;
    void updateServer(float elapsed, float turnElapsed) override;
    int32_t serverConnectionState() override;
    void dropServerConnection() override;
    void teardownServerConnection(int32_t mode) override;
    void catchUpSeconds(int32_t seconds) override;
    void resetServerTimers() override;
    void updateConnectionMonitor() override;

    const ConnectionMonitor& monitor() const { return m_monitor; }

    // Set-up: registers the hooks, reads and sends the versions, starts the
    // session toward the given server.
    static void setupServerConnection(ServerHookTarget* target, int32_t connectionMode);

private:
    void reportEvent(const char* name, int32_t durationMs) override;
    void reportKeepAlive(int32_t rttMs, int32_t ageMs) override;
    void showLagIcon(bool inBattle, bool ageOver, bool rttOver) override;
    void dropConnection() override;

    ServerHookTarget* m_target;
    ConnectionMonitor m_monitor;
};

}  // namespace kv
