#pragma once

#include <cstdint>

namespace kv {

// What the application object needs from parts of the client that are not
// wired in yet, with do-nothing defaults: the server connection, the system
// alerts and the connection monitor. Tests install a recording set.
class AppServices {
public:
    virtual ~AppServices() = default;

    // Server connection (updated each frame only while it exists).
    virtual bool hasServerConnection() { return false; }
    virtual void updateServer(float /*elapsed*/) {}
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
    virtual void scheduleLocalNotifications() {}
    // Hub refresh request bits.
    virtual void raiseHubRefresh(uint32_t /*bits*/) {}

    // Wall clock in whole seconds (background time stamps).
    virtual int64_t wallSeconds();
};

AppServices& appServices();
// Null restores the defaults.
void setAppServices(AppServices* services);

}  // namespace kv
