/*
 * Reports application state changes, logins, tutorial progress, level starts and ends, and the
 * opponent's activity. Most events are sent at once, but several depend on stamps and counters in
 * the shared values: recent lag marks the background and foreground reports, level starts begin
 * the tutorial clock, and the last sling tick drives the inactivity and spam checks. The
 * activation stamp set here is also read by logFullSync. Ticks and clock times are separate
 * scales: the clock runs in milliseconds, while 60 ticks make a second.
 */
#include "platform/analytics/Analytics.h"
#include "platform/analytics/AnalyticsState.h"

namespace kv {
namespace {

// State numbers looked up through stackHolds. They must match the numbers the query uses, or a
// report lands under the wrong place.
constexpr int32_t kStateResults = 28;
constexpr int32_t kStateMatchMake = 30;
constexpr int32_t kStateBattle = 45;
constexpr uint32_t kLaggedWindowMs = 59999;

// Yes if the lag icon or a counted full sync, from server or client, was stamped within the last
// minute. The caller passes the time so that one reading serves the whole report.
const char* laggedLast60s(uint32_t now)
{
    const AnalyticsSharedValues& values = analyticsValues();
    const bool lagged = analyticsStampWithin(now, values.lastLagTime, kLaggedWindowMs) ||
                        analyticsStampWithin(now, values.lastServerFullSyncTime, kLaggedWindowMs) ||
                        analyticsStampWithin(now, values.lastClientFullSyncTime, kLaggedWindowMs);
    return analyticsYesNo(lagged);
}

// One background (foreground = false) or foreground report.
void sendLifecycleState(bool foreground, const char* lagged)
{
    const AnalyticsQuery& query = analyticsQuery();
    // Rows are places, columns the direction. The row indices used below follow this order, so
    // moving a row means changing them too.
    const char* const names[][2] = {
        {"Enter background in Results", "Enter foreground in Results"},
        {"Enter background in Battle", "Enter foreground in Battle"},
        {"Enter background in Menus", "Enter foreground in Menus"},
        {"Enter background in Matchmaking", "Enter foreground in Matchmaking"},
        {"Enter background in Tutorial", "Enter foreground in Tutorial"},
    };
    const int column = foreground ? 1 : 0;
    if (query.isTutorialComplete()) {
        const std::string trophies = Analytics::getTotalTrophiesBucket();
        // The order decides when several states are on the stack: results win over battle, and
        // battle over matchmaking. Menus is what remains when none of the three is held.
        if (query.stackHolds(kStateResults)) {
            Analytics::sendCustomEventAndLog(
                names[0][column],
                Analytics::makeAttributeList({"Total Trophies", trophies, "Lagged last 60s", lagged, "attr_end"}));
        } else if (query.stackHolds(kStateBattle)) {
            Analytics::sendCustomEventAndLog(
                names[1][column],
                Analytics::makeAttributeList({"Total Trophies", trophies, "Lagged last 60s", lagged, "attr_end"}));
        } else if (!query.stackHolds(kStateMatchMake)) {
            Analytics::sendCustomEventAndLog(
                names[2][column],
                Analytics::makeAttributeList({"Total Trophies", trophies, "Lagged last 60s", lagged, "attr_end"}));
        } else {
            // Only the matchmaking report adds the time waited so far, as a duration bucket.
            const std::string waited = Analytics::bucketDuration(analyticsWholeSeconds(query.matchmakingWaitSeconds()));
            Analytics::sendCustomEventAndLog(
                names[3][column], Analytics::makeAttributeList({"Total Trophies", trophies, "Waited time", waited,
                                                                "Lagged last 60s", lagged, "attr_end"}));
        }
        return;
    }
    // During the tutorial the report names the next step instead of trophies. Without a home there
    // is no step to ask for, and nothing is sent.
    if (query.hasHome()) {
        Analytics::sendCustomEventAndLog(
            names[4][column],
            Analytics::makeAttributeList({"Tutorial ID", Analytics::tutorialStepName(query.tutorialNextStep()),
                                          "Lagged last 60s", lagged, "attr_end"}));
    }
}

} // namespace

// Gives the text for a step number. 100, 105 and 110 share the names of battle steps 1, 10 and 20,
// so reports do not tell them apart. Numbers not listed, such as 7, give "UNKNOWN". The battle
// names match those logLevelStart compares against.
const char* Analytics::tutorialStepName(int32_t step)
{
    switch (step) {
    case 0:
        return "TUTORIAL_INIT";
    case 1:
    case 100:
        return "TUTORIAL_BATTLE_FIRST";
    case 2:
        return "TUTORIAL_MENU_EGG_UNLOCK";
    case 3:
        return "TUTORIAL_MENU_EGG_OPEN";
    case 4:
        return "TUTORIAL_MENU_SETUP_DECK";
    case 5:
        return "TUTORIAL_MENU_UPGRADE_UNIT";
    case 6:
        return "TUTORIAL_MENU_ENTER_SECOND_BATTLE";
    case 10:
    case 105:
        return "TUTORIAL_BATTLE_SECOND";
    case 11:
        return "TUTORIAL_MENU_EGG_UNLOCK_2";
    case 12:
        return "TUTORIAL_MENU_SETUP_DECK_2";
    case 13:
        return "TUTORIAL_MENU_ENTER_THIRD_BATTLE";
    case 20:
    case 110:
        return "TUTORIAL_BATTLE_THIRD";
    case 21:
        return "TUTORIAL_MENU_EGG_UNLOCK_3";
    case 22:
        return "TUTORIAL_MENU_SETUP_DECK_3";
    case 23:
        return "TUTORIAL_MENU_ENTER_FOURTH_BATTLE";
    case 30:
        return "TUTORIAL_BATTLE_FOURTH";
    case 31:
        return "TUTORIAL_MENU_FINAL_0";
    case 32:
        return "TUTORIAL_MENU_CHOOSE_NAME";
    case 40:
        return "TUTORIAL_MENU_ENTER_REAL_BATTLE";
    case 50:
        return "TUTORIAL_DONE";
    default:
        return "UNKNOWN";
    }
}

void Analytics::logApplicationLaunched()
{
    sendCustomEventAndLog("Application launched");
}

void Analytics::logReceiveRemoteNotification()
{
    sendCustomEventAndLog("Receive Remote Notification");
}

void Analytics::logReceiveLocalNotification()
{
    sendCustomEventAndLog("Receive Local Notification");
}

void Analytics::logApplicationResignActive()
{
    sendCustomEventAndLog("Application Resign Active");
}

void Analytics::logApplicationDidEnterBackground()
{
    sendLifecycleState(false, laggedLast60s(now()));
}

// Sends nothing; the foreground report goes out from logApplicationDidBecomeActive.
void Analytics::logApplicationWillEnterForeground() {}

void Analytics::logApplicationDidBecomeActive()
{
    sendCustomEventAndLog("Application Did Become Active");
    const uint32_t time = now();
    const char* lagged = laggedLast60s(time);
    // Starts the window in which logFullSync takes a sync as the result of returning from the
    // background.
    analyticsValues().lastActivationTime = time;
    sendLifecycleState(true, lagged);
}

void Analytics::logApplicationWillTerminate()
{
    sendCustomEventAndLog("Application Will Terminate");
}

// Sends the login once, and a second time with trophies if the tutorial is complete. A success
// then stamps loginTime, while a failure adds a "Login Failed" event.
void Analytics::logLogin(bool success, const char* reason)
{
    const std::string connection = getConnectionName();
    const std::string country = getCountryName();
    const char* tribe = analyticsYesNo(analyticsQuery().isInClan());
    // Null becomes an empty text; the reason is left out of the attributes of a successful login.
    const std::string reasonText = reason != nullptr ? reason : "";
    const AttributeList attributes =
        success ? makeAttributeList({"Connection", connection, "Country", country, "Tribe", tribe, "attr_end"})
                : makeAttributeList(
                      {"Connection", connection, "Reason", reasonText, "Country", country, "Tribe", tribe, "attr_end"});
    sendLogin("Login", success, attributes);
    if (analyticsQuery().isTutorialComplete()) {
        AttributeList withTrophies = attributes;
        withTrophies.push_back("Total Trophies");
        withTrophies.push_back(getTotalTrophiesBucket());
        sendLogin("Login and Tutorial Completed", success, withTrophies);
    }
    if (success) {
        analyticsValues().loginTime = now();
        return;
    }
    std::string failedReason = reasonText;
    // A fatal error without internet is put down to the connection, but only in "Login Failed".
    // The login events above keep "FATAL ERROR" as their reason.
    if (failedReason == "FATAL ERROR" && connection == "No Internet") {
        failedReason = "No Internet";
    }
    sendCustomEventAndLog("Login Failed", makeAttributeList({"Connection", connection, "Reason", failedReason,
                                                             "Country", country, "attr_end"}));
}

void Analytics::logTutorialCompletedAndNameSet()
{
    const AnalyticsSharedValues& values = analyticsValues();
    // Sent as it is when no first tutorial battle was logged, so a missing start differs from a
    // short duration.
    std::string duration = "-1";
    if (values.tutorialStartTime != 0) {
        duration =
            bucketThirties(static_cast<int32_t>(static_cast<uint32_t>(now() - values.tutorialStartTime) / 1000u));
    }
    const AttributeList attributes =
        makeAttributeList({"Connection", getConnectionName(), "Country", getCountryName(), "Start",
                           values.firstLevelName.empty() ? std::string("Not Set") : values.firstLevelName, "Lags",
                           analyticsDecimal(values.lagCount), "Lag Disconnects",
                           analyticsDecimal(values.lagDisconnectCount), "Out of Sync Disconnects",
                           analyticsDecimal(values.outOfSyncDisconnectCount), "Duration", duration, "attr_end"});
    sendSignUp("TutorialCompletedAndNameSet", true, attributes);
    sendCustomEventAndLog("Tutorial Completed And Name Set", attributes);
    // Passes on the same three counters that were just sent as attributes.
    setTutorialIssues(values.lagCount, values.lagDisconnectCount, values.outOfSyncDisconnectCount);
}

void Analytics::logLevelStart(const char* name)
{
    const std::string level = name != nullptr ? name : "";
    AnalyticsSharedValues& values = analyticsValues();
    // Only the first level with a name is kept, and it becomes the "Start" attribute of the
    // tutorial report. A null or empty name leaves the place free for the next call.
    if (values.firstLevelName.empty()) {
        values.firstLevelName = level;
    }
    if (level == "TUTORIAL_BATTLE_FIRST") {
        // Starting the first battle again neither restarts the tutorial clock nor clears its lag
        // count, so the duration includes failed tries.
        if (values.tutorialStartTime == 0) {
            values.tutorialStartTime = now();
            values.tutorialBattleLagCount = 0;
        }
    } else if (level == "TUTORIAL_BATTLE_SECOND" || level == "TUTORIAL_BATTLE_THIRD" ||
               level == "TUTORIAL_BATTLE_FOURTH") {
        // The later tutorial battles each begin with a fresh lag count, on repeats as well.
        values.tutorialBattleLagCount = 0;
    }
    sendLevelStart(level);
    trackAttributionEvent(level);
}

// The level name doubles as the custom event name, and any nonzero success counts as won.
void Analytics::logLevelEnd(const char* name, int32_t success, int32_t seconds)
{
    const std::string level = name != nullptr ? name : "";
    const AttributeList attributes = makeAttributeList({"Duration", bucketDuration(seconds), "attr_end"});
    sendLevelEnd(level, success != 0, attributes);
    sendCustomEventAndLog(level, attributes);
}

void Analytics::logPushNotificationsEnabled()
{
    AnalyticsSharedValues& values = analyticsValues();
    if (values.pushReportSent) {
        return;
    }
    // Set before sending, so the setting is reported once for the lifetime of the shared values; a
    // later change of the setting is not sent.
    values.pushReportSent = true;
    sendCustomEventAndLog("Push Notifications Enabled",
                          makeAttributeList({"Enabled", analyticsYesNo(arePushNotificationsEnabled()), "attr_end"}));
}

// Compares the current tick with the one stored by logOpponentSling, and does so only in client
// state 2.
void Analytics::logOpponentInactivity(int32_t tick)
{
    if (analyticsQuery().clientState() != 2) {
        return;
    }
    AnalyticsSharedValues& values = analyticsValues();
    const int64_t last = values.lastOpponentSlingTick;
    // A tick that has fallen back by more than one belongs to a new count, so the stored tick is
    // dropped. With 500 stored, 499 is tolerated and 498 resets. The 64-bit sum cannot overflow at
    // the largest tick.
    if (int64_t(tick) + 1 < last) {
        values.lastOpponentSlingTick = -1;
        return;
    }
    // A negative tick means no sling is on record, so there is no silence to measure.
    if (last < 0) {
        return;
    }
    struct SilenceRow {
        int64_t ticks;
        const char* name;
    };
    static const SilenceRow kSilences[] = {
        {2700, "Opponent has not slinged for 45 seconds"},
        {3600, "Opponent has not slinged for 60 seconds"},
        {5400, "Opponent has not slinged for 90 seconds"},
        {7200, "Opponent has not slinged for 120 seconds"},
    };
    for (const SilenceRow& row : kSilences) {
        // Equality makes a row match on a single tick, so the method has to be called on that very
        // tick. With the last sling at 100, the 45 second event falls on 100 + 2700 = 2800.
        if (int64_t(tick) == last + row.ticks) {
            sendCustomEventAndLog(row.name, makeAttributeList({"Opponent Name", getOpponentName(), "attr_end"}));
        }
    }
}

void Analytics::logOpponentSling(int32_t tick)
{
    AnalyticsSharedValues& values = analyticsValues();
    const int64_t last = values.lastOpponentSlingTick;
    // A sling less than 90 ticks, or 1.5 seconds, after the last one extends the series. After a
    // sling at 100, one at 189 adds to the count and one at 190 starts again at 1.
    values.opponentSpamCount = int64_t(tick) < last + 90 ? values.opponentSpamCount + 1 : 1;
    // The sixth sling of a series is the first to be reported, and later ones are reported with
    // their growing count. Another sling on the same tick raises the count but sends nothing.
    if (last < tick && values.opponentSpamCount > 5) {
        sendCustomEventAndLog("Opponent spammed units in very short period",
                              makeAttributeList({"Opponent Name", getOpponentName(), "Units",
                                                 analyticsDecimal(values.opponentSpamCount), "attr_end"}));
    }
    // Stored last because the checks above need the previous tick. logOpponentInactivity measures
    // its silence from here.
    values.lastOpponentSlingTick = tick;
}

void Analytics::logOpponentLeft()
{
    sendCustomEventAndLog("Opponent left Fraxle");
}

void Analytics::logOpponentRejoined()
{
    sendCustomEventAndLog("Opponent rejoined Fraxle");
}

} // namespace kv
