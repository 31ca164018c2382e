/*
 * Measures the time each server update has to cover, and holds the replaceable AppServices object
 * with some of its methods. A reset stamps the current time; each step then returns the seconds
 * since the stamp and moves it on. The turn clock has its own stamp, used only while a source is
 * set for it.
 */
#include "app/core/SessionClock.h"

#include <chrono>

#include "app/core/AppServices.h"
#include "app/fight/StateProtoFootball.h"
#include "app/platform/AppClientSeams.h"
#include "logic/client/ClientLogic.h"
#include "app/server/ServerEvents.h"

namespace kv {

namespace {

// The steady clock ignores changes to the system time, so a step taken from it cannot turn
// negative.
double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double (*g_sessionNow)() = monotonicSeconds;
double (*g_turnNow)() = nullptr;
double g_sessionClock = 0.0;
double g_turnClock = 0.0;

AppServices g_defaultAppServices;
AppServices* g_appServices = &g_defaultAppServices;

}  // namespace

int64_t AppServices::wallSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool AppServices::isSystemAlertShown() { return SystemAlerts::isShown(); }

void AppServices::scheduleLocalNotifications()
{
    if (ClientLogic* logic = fightClientLogic()) {
        logic->scheduleLocalNotifications();
    }
}

void AppServices::raiseHubRefresh(uint32_t bits) { appHubScreen().raiseFirst(bits); }

AppServices& appServices() { return *g_appServices; }

void setAppServices(AppServices* services) { g_appServices = services != nullptr ? services : &g_defaultAppServices; }

void resetSessionClock()
{
    // Set back one sixtieth so that a step taken right after a reset is about 0.0167 s, not zero.
    g_sessionClock = g_sessionNow() - 1.0 / 60.0;
    if (g_turnNow != nullptr)
        g_turnClock = g_turnNow() - 1.0 / 60.0;
}

SessionStep takeSessionStep()
{
    SessionStep step;
    const double now = g_sessionNow();
    step.connection = static_cast<float>(now - g_sessionClock);
    g_sessionClock = now;
    step.turn = step.connection;
    if (g_turnNow != nullptr) {
        const double turnNow = g_turnNow();
        step.turn = static_cast<float>(turnNow - g_turnClock);
        g_turnClock = turnNow;
    }
    return step;
}

void setSessionClockSource(double (*now)()) { g_sessionNow = now != nullptr ? now : monotonicSeconds; }

double sessionClockNow() { return g_sessionNow(); }

void setTurnClockSource(double (*now)())
{
    g_turnNow = now;
    // Stamped at once, or the first turn step would span the new source's whole reading.
    if (now != nullptr)
        g_turnClock = now();
}

}  // namespace kv
