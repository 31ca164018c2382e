/*
 * Reports why a connection ended and how good it was while it lasted. Each method for a known
 * disconnect reason stores now() in its own shared stamp before sending its event.
 * logLostConnection reads those stamps to tell an explained loss from an unexplained one, so the
 * reason must be logged before the loss. The ping and keep-alive reports stand apart and use no
 * stamps.
 */
#include "platform/analytics/Analytics.h"
#include "platform/analytics/AnalyticsState.h"

namespace kv {
namespace {

void sendConnectionEvent(const char* name)
{
    Analytics::sendCustomEventAndLog(
        name, Analytics::makeAttributeList(
                  {"Connection", Analytics::getConnectionName(), "Country", Analytics::getCountryName(), "attr_end"}));
}

void sendDurationEvent(const char* name, const std::string& duration)
{
    Analytics::sendCustomEventAndLog(
        name, Analytics::makeAttributeList({"Duration", duration, "Connection", Analytics::getConnectionName(),
                                            "Country", Analytics::getCountryName(), "attr_end"}));
}

} // namespace

// The stamp and the count move whether or not the tutorial is complete; that state changes just
// the event name and the assertion text.
void Analytics::logMenuOutOfSyncDisconnect()
{
    AnalyticsSharedValues& values = analyticsValues();
    values.lastOutOfSyncDisconnectTime = now();
    ++values.outOfSyncDisconnectCount;
    if (analyticsQuery().isTutorialComplete()) {
        sendConnectionEvent("Menu Out Of Sync Disconnect");
        logAssertHelper("Menu Out of Sync");
    } else {
        sendConnectionEvent("Menu Out Of Sync Disconnect in Tutorial");
        logAssertHelper("Menu Out of Sync in Tutorial");
    }
}

void Analytics::logLagDisconnect()
{
    AnalyticsSharedValues& values = analyticsValues();
    values.lastLagDisconnectTime = now();
    ++values.lagDisconnectCount;
    const std::string connection = getConnectionName();
    if (analyticsQuery().isTutorialComplete()) {
        sendConnectionEvent("Lag Disconnect");
        // The joined string is a temporary that lives until the call returns, so the pointer is
        // valid during the call but must not be kept by the callee.
        logAssertHelper(("Lag Disconnect with " + connection).c_str());
    } else {
        sendConnectionEvent("Lag Disconnect in Tutorial");
        logAssertHelper(("Lag Disconnect in Tutorial with " + connection).c_str());
    }
}

void Analytics::logMatchmakeForceCancelDisconnect()
{
    analyticsValues().lastForceCancelDisconnectTime = now();
    sendConnectionEvent("Matchmake Force Cancel Disconnect");
}

void Analytics::logAccountSwitchedDisconnect()
{
    analyticsValues().lastAccountSwitchedDisconnectTime = now();
    sendConnectionEvent("Account Switched Disconnect");
}

void Analytics::logWipeProgressDisconnect()
{
    analyticsValues().lastWipeProgressDisconnectTime = now();
    sendConnectionEvent("Wipe Progress Disconnect");
}

void Analytics::logLoginFromAnotherDeviceDisconnect()
{
    analyticsValues().lastAnotherDeviceDisconnectTime = now();
    sendConnectionEvent("Login from Another Device Disconnect");
}

// Sends one event for the loss itself and, when no recent stamp explains it, a second one with an
// assertion. The time is read once, so all stamps are compared with the same instant.
void Analytics::logLostConnection(int32_t onLoginScreen)
{
    const AnalyticsSharedValues& values = analyticsValues();
    const uint32_t time = now();
    const char* loginScreen = analyticsYesNo(onLoginScreen != 0);
    const std::string connection = getConnectionName();
    const std::string country = getCountryName();
    // A loss soon after activation is reported under its own name and ends here, before the
    // tutorial state or the disconnect stamps are looked at.
    if (analyticsStampWithin(time, values.lastActivationTime, 4999u)) {
        sendCustomEventAndLog(
            "Lost Connection When To Foreground",
            makeAttributeList({"Login screen", loginScreen, "Connection", connection, "Country", country, "attr_end"}));
        return;
    }
    if (analyticsQuery().isTutorialComplete()) {
        sendCustomEventAndLog("Lost Connection", makeAttributeList({"Login screen", loginScreen, "Connection",
                                                                    connection, "Country", country, "attr_end"}));
    } else {
        sendCustomEventAndLog("Lost Connection In Tutorial",
                              makeAttributeList({"Connection", connection, "Country", country, "attr_end"}));
    }
    // One recent stamp is enough to leave out the unknown-reason report; the general event above
    // has already gone out by then. A new disconnect reason needs its stamp in this list, or its
    // losses would also be reported as unknown.
    const uint32_t stamps[] = {values.lastOutOfSyncDisconnectTime,    values.lastLagDisconnectTime,
                               values.lastForceCancelDisconnectTime,  values.lastAccountSwitchedDisconnectTime,
                               values.lastWipeProgressDisconnectTime, values.lastAnotherDeviceDisconnectTime};
    for (const uint32_t stamp : stamps) {
        if (analyticsStampWithin(time, stamp, 1000u)) {
            return;
        }
    }
    sendCustomEventAndLog(
        "Lost Connection Unknown Reason",
        makeAttributeList({"Login screen", loginScreen, "Connection", connection, "Country", country, "attr_end"}));
    logAssertHelper(("Lost Connection Unknown Reason with " + connection).c_str());
}

// Sends two to four events. A ping of 1200 and an age of 7000 give Ping with 1000-1499, Keep Alive
// with 7000-7999, then Ping > 1000 and Keep Alive > 6000.
void Analytics::logConnectionSample(int32_t pingMs, int32_t keepAliveAgeMs)
{
    sendDurationEvent("Ping", bucketMilliseconds(pingMs));
    sendDurationEvent("Keep Alive", bucketThousands(keepAliveAgeMs));
    logPingThreshold(pingMs);
    logKeepAliveThreshold(keepAliveAgeMs);
}

// Reports just the highest limit passed, so the tests run from the largest down. The limits are
// strict: 1500 gives Ping > 1000 and exactly 500 sends nothing.
void Analytics::logPingThreshold(int32_t pingMs)
{
    const char* name = pingMs > 2000   ? "Ping > 2000"
                       : pingMs > 1000 ? "Ping > 1000"
                       : pingMs > 500  ? "Ping > 500"
                                       : nullptr;
    if (name != nullptr) {
        sendDurationEvent(name, bucketMilliseconds(pingMs));
    }
}

void Analytics::logKeepAliveThreshold(int32_t keepAliveAgeMs)
{
    struct KeepAliveRow {
        int32_t above;
        const char* name;
    };
    static const KeepAliveRow kRows[] = {
        {38000, "Keep Alive > 38000"}, {30000, "Keep Alive > 30000"}, {20000, "Keep Alive > 20000"},
        {10000, "Keep Alive > 10000"}, {6000, "Keep Alive > 6000"},
    };
    // The rows must stay in descending order, because the first match ends the search: 25000 sends
    // Keep Alive > 20000 with the label 25000-25999. Exactly 6000 sends nothing.
    for (const KeepAliveRow& row : kRows) {
        if (keepAliveAgeMs > row.above) {
            sendDurationEvent(row.name, bucketThousands(keepAliveAgeMs));
            return;
        }
    }
}

} // namespace kv
