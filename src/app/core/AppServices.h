#pragma once

#include <cstdint>

namespace kv {

// What the application object needs of the rest of the client. The defaults
// reach what exists without a session (system alerts, the hub seam, the
// running client logic's notifications, the wall clock) and do nothing for
// the server connection, which the session's set installs. Tests install a
// recording set.
class AppServices {
public:
    virtual ~AppServices() = default;

    // Server connection (updated each frame only while it exists).
    virtual bool hasServerConnection() { return false; }
    virtual void updateServer(float /*elapsed*/, float /*turnElapsed*/) {}
    virtual int32_t serverConnectionState() { return 0; }
    virtual void dropServerConnection() {}
    virtual void teardownServerConnection(int32_t /*mode*/) {}
    // The session's turn manager catches up whole seconds after a short
    // spell in the background.
    virtual void catchUpSeconds(int32_t /*seconds*/) {}
    // The keep-alive and time-out timers start again (back from the
    // background, where no answer could arrive).
    virtual void resetServerTimers() {}

    // While a system alert waits for its button, the game stands still
    // (default: the system alerts' own flag).
    virtual bool isSystemAlertShown();

    virtual void updateConnectionMonitor() {}
    // Default: the running client logic plans them again.
    virtual void scheduleLocalNotifications();
    // Hub refresh request bits (default: the hub seam's first word).
    virtual void raiseHubRefresh(uint32_t bits);

    // Wall clock in whole seconds (background time stamps).
    virtual int64_t wallSeconds();
};

AppServices& appServices();
// Null restores the defaults.
void setAppServices(AppServices* services);

}  // namespace kv
