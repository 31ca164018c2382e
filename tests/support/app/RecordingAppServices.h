/*
 * Stands in for the application's services in a test: constructing it installs it as the
 * kv::AppServices, and destroying it sets them to null. Queries answer from public fields the test
 * sets, while commands leave a trace in the call list, the step vectors or the refresh bits.
 */
#pragma once

// App services for tests: a scripted connection, alert flag and wall clock,
// and a record of what the application asked.

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/AppServices.h"

namespace apptest {

class RecordingAppServices : public kv::AppServices {
public:
    RecordingAppServices() { kv::setAppServices(this); }
    // Sets null instead of restoring an earlier instance, so lifetimes must not overlap.
    ~RecordingAppServices() override { kv::setAppServices(nullptr); }

    bool connection = false;
    int32_t connectionState = 0;
    bool alertShown = false;
    int64_t now = 1000000;
    std::vector<std::string> calls;
    std::vector<float> serverSteps;
    std::vector<float> turnSteps;
    uint32_t refreshBits = 0;

    bool hasServerConnection() override { return connection; }
    // Both vectors grow together, so one index in each belongs to the same call.
    void updateServer(float elapsed, float turnElapsed) override
    {
        serverSteps.push_back(elapsed);
        turnSteps.push_back(turnElapsed);
    }
    int32_t serverConnectionState() override { return connectionState; }
    void dropServerConnection() override { calls.push_back("drop"); }
    void teardownServerConnection(int32_t mode) override { calls.push_back("teardown " + std::to_string(mode)); }
    void catchUpSeconds(int32_t seconds) override { calls.push_back("catchUp " + std::to_string(seconds)); }
    void resetServerTimers() override { calls.push_back("resetTimers"); }
    bool isSystemAlertShown() override { return alertShown; }
    void updateConnectionMonitor() override { calls.push_back("monitor"); }
    void scheduleLocalNotifications() override { calls.push_back("notifications"); }
    // Bits accumulate: raising 1 and then 4 leaves 5, and repeats do not show.
    void raiseHubRefresh(uint32_t bits) override { refreshBits |= bits; }
    int64_t wallSeconds() override { return now; }
};

}  // namespace apptest
