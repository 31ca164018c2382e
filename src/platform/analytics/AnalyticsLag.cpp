/*
 * Reports connection trouble: the lag icon and full syncs of the battle state. Both methods send a
 * general event followed by more specific ones, and update counters and time stamps in the shared
 * values. Those stamps also decide the "Lagged last 60s" attribute of the background and
 * foreground reports. logContinueBattleFromStartup leaves the stamp by which logFullSync
 * recognises a sync that was to be expected.
 */
#include "platform/analytics/Analytics.h"
#include "platform/analytics/AnalyticsState.h"

namespace kv {

// Sends one "LAG RED ICON" event with all reasons, then a separate event for each flag that is
// set. An unfinished tutorial takes precedence over inBattle when the place is named.
void Analytics::logLagIcon(bool inBattle, bool keepAliveLate, bool pingLate)
{
    const std::string connection = getConnectionName();
    const std::string country = getCountryName();
    AnalyticsSharedValues& values = analyticsValues();
    // The counters and the time stamp advance on each call, even without internet and with both
    // flags false. logTutorialCompletedAndNameSet later reports lagCount, and logLevelStart resets
    // tutorialBattleLagCount.
    ++values.lagCount;
    ++values.battleLagCount;
    ++values.tutorialBattleLagCount;
    values.lastLagTime = now();

    const bool tutorialComplete = analyticsQuery().isTutorialComplete();
    // The lagged property is left alone when there is no connection at all; the events below are
    // still sent.
    if (connection != "No Internet") {
        setLaggedProperty(!tutorialComplete ? "Tutorial" : inBattle ? "Battle" : "Menu");
    }
    const std::string trophies = getTotalTrophiesBucket();
    AttributeList attributes =
        makeAttributeList({"Connection", connection, "Total Trophies", trophies, "Country", country, "attr_end"});
    if (keepAliveLate) {
        attributes.insert(attributes.end(), {"Reason: Keep Alive", "Yes"});
    }
    // Ping time is also the fallback reason. With both flags false the icon event still says
    // "Reason: Ping Time", but no follow-up event is sent; with both true it lists both reasons
    // and two follow-ups go out.
    if (pingLate || !keepAliveLate) {
        attributes.insert(attributes.end(), {"Reason: Ping Time", "Yes"});
    }
    attributes.insert(attributes.end(), {"Battle", analyticsYesNo(inBattle)});
    sendCustomEventAndLog("LAG RED ICON", attributes);

    const AttributeList follow =
        makeAttributeList({"Connection", connection, "Total Trophies", trophies, "Country", country, "attr_end"});
    const char* keepAliveName = !tutorialComplete ? "Lag (Keep Alive) In Tutorial"
                                : inBattle        ? "Lag (Keep Alive) In Battle"
                                                  : "Lag (Keep Alive) In Menus";
    const char* pingName = !tutorialComplete ? "Lag (Ping Time) In Tutorial"
                           : inBattle        ? "Lag (Ping Time) In Battle"
                                             : "Lag (Ping Time) In Menus";
    if (keepAliveLate) {
        sendCustomEventAndLog(keepAliveName, follow);
    }
    if (pingLate) {
        sendCustomEventAndLog(pingName, follow);
    }
}

void Analytics::logContinueBattleFromStartup()
{
    sendCustomEventAndLog("Continue battle from startup");
    // Opens the window of just under five seconds in which logFullSync treats a sync as expected.
    analyticsValues().continuationTime = now();
}

// Sends four events for each sync: a general one, one by origin, and two by circumstance. Only a
// sync outside both expected windows raises a counter, leaves a stamp and reaches logAssertHelper.
void Analytics::logFullSync(int32_t tickDelta, bool fromServer)
{
    AnalyticsSharedValues& values = analyticsValues();
    const std::string connection = getConnectionName();
    const std::string country = getCountryName();
    const std::string trophies = getTotalTrophiesBucket();
    const std::string delta = bucketTens(tickDelta);
    const char* kServerCounter = "Full Sync Server Counter Per Battle";
    const char* kClientCounter = "Full Sync Client Counter Per Battle";

    // Text of the counts before this sync, used by the first two events. If the server count is 2
    // and this server sync counts, "FULL SYNC" says 2 and the two last events say 3.
    std::string server = analyticsDecimal(values.serverFullSyncCount);
    std::string client = analyticsDecimal(values.clientFullSyncCount);
    sendCustomEventAndLog("FULL SYNC", makeAttributeList({"Connection", connection, "Total Trophies", trophies,
                                                          "Country", country, kClientCounter, client, kServerCounter,
                                                          server, "Tick Delta", delta, "attr_end"}));
    sendCustomEventAndLog(fromServer ? "FULL SYNC from Server" : "FULL SYNC from Client",
                          makeAttributeList({"Connection", connection, "Total Trophies", trophies, "Country", country,
                                             fromServer ? kServerCounter : kClientCounter, fromServer ? server : client,
                                             "Tick Delta", delta, "attr_end"}));

    const uint32_t time = now();
    const char* first = nullptr;
    const char* second = nullptr;
    bool counted = false;
    // Expected after a start-up continuation or a return from the
    // background; only the rest counts. Unsigned differences, so the window
    // holds across the clock's wrap.
    if (analyticsStampWithin(time, values.continuationTime, 4999u)) {
        // Tested ahead of the activation window, so a sync that falls into both is reported as the
        // login case.
        first = "FULL SYNC after background and login";
        second =
            fromServer ? "FULL SYNC Server after background and login" : "FULL SYNC Client after background and login";
    } else if (analyticsStampWithin(time, values.lastActivationTime, 4999u)) {
        // lastActivationTime is set by logApplicationDidBecomeActive.
        first = "FULL SYNC after background without login";
        second = fromServer ? "FULL SYNC Server after background without login"
                            : "FULL SYNC Client after background without login";
    } else {
        counted = true;
        if (fromServer) {
            ++values.serverFullSyncCount;
            // These stamps make laggedLast60s answer yes for the next minute. Expected syncs do
            // not set them and so do not count as lag there.
            values.lastServerFullSyncTime = time;
        } else {
            ++values.clientFullSyncCount;
            values.lastClientFullSyncTime = time;
        }
        // The texts were made before the increment and have to be renewed for the two events
        // below.
        server = analyticsDecimal(values.serverFullSyncCount);
        client = analyticsDecimal(values.clientFullSyncCount);
        first = "FULL SYNC without after background";
        second = fromServer ? "FULL SYNC Server without after background" : "FULL SYNC Client without after background";
    }
    sendCustomEventAndLog(
        first, makeAttributeList({"Connection", connection, "Total Trophies", trophies, "Country", country,
                                  kServerCounter, server, kClientCounter, client, "Tick Delta", delta, "attr_end"}));
    sendCustomEventAndLog(second, makeAttributeList({"Connection", connection, "Total Trophies", trophies, "Country",
                                                     country, fromServer ? kServerCounter : kClientCounter,
                                                     fromServer ? server : client, "Tick Delta", delta, "attr_end"}));
    // Expected syncs stay out of the assert log. The message holds origin and connection, such as
    // "FULL SYNC Client with " followed by the connection name.
    if (counted) {
        const std::string message =
            std::string(fromServer ? "FULL SYNC Server with " : "FULL SYNC Client with ") + connection;
        logAssertHelper(message.c_str());
    }
}

} // namespace kv
