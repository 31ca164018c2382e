/*
 * Reports matchmaking and battle moments as named events, with waiting times and trophies turned
 * into range labels. The matchmaking reports go out under a general name and again under a name
 * that carries the deck trophies label. logMatchFound clears the shared full-sync and lag counters
 * that logBattleResult later prints, so a match must be reported found before its battle starts
 * counting. Both also send a numbered event for the first ten battles after the tutorial.
 */
#include "platform/analytics/Analytics.h"
#include "platform/analytics/AnalyticsState.h"

namespace kv {
namespace {

// The ordinal of a report after the tutorial's battles: 0 for the first,
// -1 outside the first ten or without home or avatar.
int32_t afterTutorialIndex()
{
    const AnalyticsQuery& query = analyticsQuery();
    if (!query.hasHome() || !query.hasAvatar()) {
        return -1;
    }
    // Widened before the subtraction, so two 32-bit counts cannot overflow. With 5 tutorial
    // battles, a count of 7 gives 2 and picks the third text of a series; a count of 4 gives -1,
    // and so does 15, whose difference of 10 is past the last entry.
    const int64_t n = int64_t(query.avatarBattleCount()) - query.tutorialBattleCount();
    return n >= 0 && n <= 9 ? static_cast<int32_t>(n) : -1;
}

// Indexed directly by afterTutorialIndex, so this table and the next must each keep ten entries in
// order; a shorter one would be read past its end.
const char* const kMatchFoundSeries[] = {
    "1st Match found after tutorial",  "2nd Match found after tutorial", "3rd Match found after tutorial",
    "4th Match found after tutorial",  "5th Match found after tutorial", "6th Match found after tutorial",
    "7th Match found after tutorial",  "8th Match found after tutorial", "9th Match found after tutorial",
    "10th Match found after tutorial",
};

const char* const kBattleResultSeries[] = {
    "1st Battle Result after tutorial",  "2nd Battle Result after tutorial", "3rd Battle Result after tutorial",
    "4th Battle Result after tutorial",  "5th Battle Result after tutorial", "6th Battle Result after tutorial",
    "7th Battle Result after tutorial",  "8th Battle Result after tutorial", "9th Battle Result after tutorial",
    "10th Battle Result after tutorial",
};

// The tracker gets the bare name, without attributes. Events with the deck label or an ordinal in
// their name bypass this helper and are not tracked.
void sendTracked(const std::string& name, const Analytics::AttributeList& attributes)
{
    Analytics::sendCustomEventAndLog(name, attributes);
    Analytics::trackAttributionEvent(name);
}

} // namespace

void Analytics::logMatchmakeStarted(const char* mode, float estimatedSeconds, float fakeEstimatedSeconds)
{
    const std::string estimated = bucketDuration(analyticsWholeSeconds(estimatedSeconds));
    const std::string fake = bucketDuration(analyticsWholeSeconds(fakeEstimatedSeconds));
    const std::string deck = getDeckTrophiesBucket();
    const std::string level = getPlayerLevelText();
    // The trophies label is a temporary seen through a string view. It lives until this full
    // expression ends, and the returned list holds its own strings, so the braces must not be
    // stored and used later.
    sendCustomEventAndLog("Matchmake started",
                          makeAttributeList({"Estimated time", estimated, "Fake estimated time", fake, "Deck Trophies",
                                             deck, "Total Trophies", getTotalTrophiesBucket(), "Player Level", level,
                                             "GameMode", mode != nullptr ? mode : "", "attr_end"}));
    sendCustomEventAndLog("Matchmake started (Deck trophies " + deck + ")",
                          makeAttributeList({"Estimated time", estimated, "Fake estimated time", fake, "Player Level",
                                             level, "attr_end"}));
}

void Analytics::logMatchFound(const char* mode, float waitedSeconds)
{
    const std::string deck = getDeckTrophiesBucket();
    const std::string trophies = getTotalTrophiesBucket();
    const std::string waited = bucketDuration(analyticsWholeSeconds(waitedSeconds));
    AnalyticsSharedValues& values = analyticsValues();
    // The unsigned difference stays right when the clock wraps once after login. Divided by 1000
    // it is at most 4294967, so the later cast to int32_t cannot turn negative; a difference of
    // 65000 gives 65 and the label 60-70.
    const uint32_t sinceLogin = static_cast<uint32_t>(now() - values.loginTime) / 1000u;
    const std::string login = bucketDuration(static_cast<int32_t>(sinceLogin));
    const std::string gameMode = mode != nullptr ? mode : "";

    // Without this reset, logBattleResult would add the syncs and lag icons of earlier battles to
    // this one. The tutorial's separate lag count is left alone.
    values.serverFullSyncCount = 0;
    values.clientFullSyncCount = 0;
    values.battleLagCount = 0;
    values.opponentSpamCount = 0;
    values.lastOpponentSlingTick = -1;

    const std::string level = getPlayerLevelText();
    sendTracked("Match found", makeAttributeList({"Waited time", waited, "Time since login", login, "Deck Trophies",
                                                  deck, "Total Trophies", trophies, "Player Level", level, "GameMode",
                                                  gameMode, "attr_end"}));
    sendCustomEventAndLog(
        "Match found (Deck trophies " + deck + ")",
        makeAttributeList({"Waited time", waited, "Time since login", login, "Player Level", level, "attr_end"}));
    const int32_t index = afterTutorialIndex();
    if (index >= 0) {
        sendCustomEventAndLog(kMatchFoundSeries[index],
                              makeAttributeList({"Waited time", waited, "Time since login", login, "Player Level",
                                                 level, "GameMode", gameMode, "attr_end"}));
    }
}

void Analytics::logMatchmakeCancelled(const char* mode, float waitedSeconds, float estimatedSeconds)
{
    const std::string waited = bucketDuration(analyticsWholeSeconds(waitedSeconds));
    const std::string estimated = bucketDuration(analyticsWholeSeconds(estimatedSeconds));
    const std::string deck = getDeckTrophiesBucket();
    const std::string trophies = getTotalTrophiesBucket();
    const std::string level = getPlayerLevelText();
    sendCustomEventAndLog(
        "Matchmake cancelled",
        makeAttributeList({"Waited time", waited, "Estimated time", estimated, "Deck Trophies", deck, "Total Trophies",
                           trophies, "Player Level", level, "GameMode", mode != nullptr ? mode : "", "attr_end"}));
    sendCustomEventAndLog("Matchmake cancelled (Deck trophies " + deck + ")",
                          makeAttributeList({"Waited time", waited, "Estimated time", estimated, "Player Level", level,
                                             "Total Trophies", trophies, "attr_end"}));
}

// Takes levels counted from zero and prints them counted from one: 4 and 11 give the text 5-12,
// the difference -7 and the bucket <= 5.
void Analytics::logBattlePlayerLevels(int32_t level0, int32_t level1)
{
    const std::string levels = analyticsDecimal(int64_t(level0) + 1) + "-" + analyticsDecimal(int64_t(level1) + 1);
    // Subtracted as unsigned and cast back, so extreme levels wrap instead of overflowing a signed
    // type.
    const std::string diff =
        analyticsDecimal(static_cast<int32_t>(static_cast<uint32_t>(level0) - static_cast<uint32_t>(level1)));
    const AttributeList attributes =
        makeAttributeList({"Player Levels", levels, "Player Level Diff", diff, "attr_end"});
    sendCustomEventAndLog("Battle Player Levels", attributes);
    const char* bucket = "Battle Player Levels > 20";
    // The lower level decides, and the limits must be tested from the smallest up. A zero-based
    // level under 5 is a printed level of at most 5: levels 4 and 25 land in <= 5, while 20 and
    // 20, printed as 21, reach > 20.
    if (level0 < 5 || level1 < 5) {
        bucket = "Battle Player Levels <= 5";
    } else if (level0 < 10 || level1 < 10) {
        bucket = "Battle Player Levels <= 10";
    } else if (level0 < 15 || level1 < 15) {
        bucket = "Battle Player Levels <= 15";
    } else if (level0 < 20 || level1 < 20) {
        bucket = "Battle Player Levels <= 20";
    }
    sendCustomEventAndLog(bucket, attributes);
}

void Analytics::logTrainingBattleStarted()
{
    sendCustomEventAndLog("Training Fraxle Started",
                          makeAttributeList({"Player Level", getPlayerLevelText(), "Total Trophies",
                                             getTotalTrophiesBucket(), "attr_end"}));
}

// The caller supplies the whole event name, and null becomes an empty one. The lag count is the
// tutorial's own, not the one logMatchFound clears.
void Analytics::logTutorialBattleResult(const char* name, int32_t endTick, int32_t won)
{
    sendCustomEventAndLog(
        name != nullptr ? name : "",
        makeAttributeList({"Won", analyticsYesNo(won != 0), "Match End Time", bucketDurationMinutes(endTick),
                           "Lag Icons", analyticsDecimal(analyticsValues().tutorialBattleLagCount), "attr_end"}));
}

// Reads the counters without clearing them, so a second call before the next match repeats their
// values. The outcome is part of the second event's name and an attribute of the numbered one.
void Analytics::logBattleResult(int32_t ownScore, int32_t opponentScore, int32_t endTick)
{
    const AnalyticsSharedValues& values = analyticsValues();
    const std::string score = analyticsDecimal(ownScore) + "-" + analyticsDecimal(opponentScore);
    // An end tick of 10800 is divided by 60 to 180 and labelled 180-190. The sudden death test
    // below is strict, so that same tick still counts as no.
    const std::string endTime = bucketDurationMinutes(endTick);
    const char* suddenDeath = analyticsYesNo(endTick > 10800);
    const std::string fullSyncsServer = analyticsDecimal(values.serverFullSyncCount);
    const std::string fullSyncsClient = analyticsDecimal(values.clientFullSyncCount);
    const std::string lagIcons = analyticsUnsigned(values.battleLagCount);
    const std::string level = getPlayerLevelText();

    sendTracked("Battle Result",
                makeAttributeList({"Score", score, "Player Level", level, "Match End Time", endTime, "Sudden death",
                                   suddenDeath, "Full Syncs Server", fullSyncsServer, "Full Syncs Client",
                                   fullSyncsClient, "Lag Icons", lagIcons, "attr_end"}));
    const char* result = ownScore > opponentScore ? "Won" : ownScore == opponentScore ? "Draw" : "Lost";
    sendTracked(std::string("Battle Result ") + result,
                makeAttributeList({"Score", score, "Player Level", level, "attr_end"}));
    const int32_t index = afterTutorialIndex();
    if (index >= 0) {
        sendCustomEventAndLog(
            kBattleResultSeries[index],
            makeAttributeList({"Result", result, "Score", score, "Player Level", level, "Match End Time", endTime,
                               "Sudden death", suddenDeath, "Full Syncs Server", fullSyncsServer, "Full Syncs Client",
                               fullSyncsClient, "Lag Icons", lagIcons, "attr_end"}));
    }
}

} // namespace kv
