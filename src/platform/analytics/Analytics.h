#pragma once

#include "platform/analytics/AnalyticsCountry.h"
#include "platform/analytics/AnalyticsRecord.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class AnalyticsQuery;

// Build settings of the reports.
struct AnalyticsSettings {
    // This build's bundle id and the two in-house ids the gate compares.
    std::string bundleId = "net.korvane.client";
    std::string inHouseTestBundleId = "net.korvane.client.qa";
    std::string inHouseBundleId = "net.korvane.client.dev";
    // The locale whose territory names the country; the process locale when empty.
    std::string locale;
    std::string countryTable = kAnalyticsIsoCountryTable;
    // Assertion breadcrumbs carry the call stack; off for reproducible records.
    bool captureCallStack = true;
};

// The one door through which the game reports what players and the system
// do. Static operations fan each report out to the five services of the
// installed sink; with none installed (the null sink) nothing goes anywhere,
// but the shared values still move. Main thread only.
class Analytics {
public:
    using AttributeList = std::vector<std::string>;

    // Wiring. Neither pointer is owned; null restores the null form.
    static void setSink(AnalyticsSink* sink);
    static void setQuery(const AnalyticsQuery* query);
    // A sink or query that ends while installed is taken out (its destructor
    // calls these): nothing reports to one that is gone.
    static void unplug(const AnalyticsSink* sink);
    static void unplug(const AnalyticsQuery* query);
    static void configure(const AnalyticsSettings& settings);
    static const AnalyticsSettings& getSettings();
    static void flush();
    // Every shared value back to its process-start state (a new run, tests).
    static void resetState();

    // Attribute lists: name, value, name, value, ... An "attr_end" text ends
    // the list early; an odd count gives no attributes at all.
    static AttributeList makeAttributeList(std::initializer_list<std::string_view> texts);
    static AnalyticsDictionary makeAttributeDictionary(const AttributeList& list);

    static void sendCustomEventAndLog(const std::string& name);
    static void sendCustomEventAndLog(const std::string& name, const AttributeList& attributes);

    // Typed events of the first client (gated, no breadcrumb).
    static void sendLogin(const std::string& method, bool success, const AttributeList& attributes);
    static void sendSignUp(const std::string& method, bool success, const AttributeList& attributes);
    static void sendLevelStart(const std::string& name);
    static void sendLevelEnd(const std::string& name, bool success, const AttributeList& attributes);
    static void sendAddToCart(const std::string& price, const std::string& currency, const std::string& itemName,
                              const std::string& itemType, const std::string& itemId, const AttributeList& attributes);
    static void sendAddToCartDefault(const AttributeList& attributes);
    static void sendStartCheckout(const std::string& price, const std::string& currency,
                                  const AttributeList& attributes);
    static void sendPurchase(bool success, const std::string& price, const std::string& currency,
                             const std::string& itemName, const std::string& itemType, const std::string& itemId,
                             const AttributeList& attributes);

    // Content views, crash keys and assertions (never gated).
    static void logContentView(const std::string& name);
    static void logActivateState(const char* name);
    static void logActivateStateHelper(const char* name);
    static void logScreenShown(const char* name);
    static void logScreenShownHelper(const char* name);
    static void logAssert(const char* message);
    static void logAssertHelper(const char* message);

    // User identity and properties (never gated).
    static void setUser(const char* name, int32_t low, int32_t high);
    static void renameUser(const char* name, int32_t low, int32_t high);
    static void setUserId(const char* name, int32_t low, int32_t high, bool isNewUser);
    static void setUserIdentifier(const std::string& displayId, const std::string& idText, bool isNewUser);
    static void setTutorialIssues(int32_t lags, int32_t lagDisconnects, int32_t outOfSyncDisconnects);
    static void setLaggedProperty(const std::string& value);

    // Attribution tracker and social purchases (never gated).
    static void trackAttributionEvent(const std::string& name);
    static void trackAttributionPurchase(const std::string& itemId, const std::string& itemType,
                                         const std::string& price, const std::string& currency);
    static void logSocialPurchase(const std::string& itemId, const std::string& itemType, const std::string& price,
                                  const std::string& currency);

    static std::string getCountryName();
    static std::string getConnectionName();
    static bool arePushNotificationsEnabled();
    static bool isReportingEnabled();
    static uint32_t now();

    // Range labels.
    static std::string bucketHundreds(int32_t v);
    static std::string bucketDuration(int32_t v);
    static std::string bucketDurationMinutes(int32_t seconds);
    static std::string bucketMilliseconds(int32_t v);
    static std::string bucketThousands(int32_t v);
    static std::string bucketThirties(int32_t v);
    static std::string bucketTens(int32_t v);
    static std::string dataSizeBucket(int32_t bytes);
    static std::string getTotalTrophiesBucket();
    static std::string getDeckTrophiesBucket();
    static std::string getPlayerLevelText();
    static std::string getOpponentName();

    // Life-cycle, login, tutorial and opponent.
    static const char* tutorialStepName(int32_t step);
    static void logApplicationLaunched();
    static void logReceiveRemoteNotification();
    static void logReceiveLocalNotification();
    static void logApplicationResignActive();
    static void logApplicationDidEnterBackground();
    static void logApplicationWillEnterForeground();
    static void logApplicationDidBecomeActive();
    static void logApplicationWillTerminate();
    static void logLogin(bool success, const char* reason);
    static void logTutorialCompletedAndNameSet();
    static void logLevelStart(const char* name);
    static void logLevelEnd(const char* name, int32_t success, int32_t seconds);
    static void logPushNotificationsEnabled();
    static void logOpponentInactivity(int32_t tick);
    static void logOpponentSling(int32_t tick);
    static void logOpponentLeft();
    static void logOpponentRejoined();

    // Connection lag and full synchronisation.
    static void logLagIcon(bool inBattle, bool keepAliveLate, bool pingLate);
    static void logContinueBattleFromStartup();
    static void logFullSync(int32_t tickDelta, bool fromServer);

    // Purchases, shop and economy.
    static void setPurchaseInfo(const char* itemName, const char* itemType, const char* itemId, const char* price,
                                const char* currency);
    static void logStartCheckout(const char* price, const char* currency);
    static void logPurchaseFailure(const char* itemName, const char* itemType, const char* itemId, const char* price,
                                   const char* currency, bool success);
    static void logPurchaseFailed();
    static void logPurchaseCancelled();
    static void logPurchaseValidationFailed(const char* message);
    static void logPurchaseSucceeded();
    // The message of a receipt-validation result code.
    static std::string purchaseValidationMessage(int32_t code);
    static void logAddToCart(const char* reason);
    static void logGemsNeeded(const char* reason, int32_t gems);
    static void logGemsPlannedEggRush(int32_t gems, int32_t eggId, int32_t level);
    static void logGemsPlannedEggBuy(int32_t gems, int32_t eggId, int32_t level);
    static void logGemsPlannedCardBuy(int32_t gems, int32_t unitId, int32_t baseLevel);
    static void logGemsPlannedCardUpgrade(int32_t gems, int32_t unitId, int32_t baseLevel);
    static void logGemsPlannedGoldBuy(int32_t gems);
    static void logGemsPlannedChallengeTries(int32_t gems);
    static void logGemsPlannedShopCycleItem(int32_t gems);
    static void logGemsPlanned(int32_t gems);
    static void logShopVisited();
    static void logUnitBought(int32_t unitId, int32_t baseLevel, int32_t goldCost, int32_t gemCost);
    static void logShopCycleItemShown(int32_t id, int32_t amount, int32_t currency, int32_t goldCost, int32_t gemCost,
                                      int32_t chestId, int32_t unitId, int32_t unitBaseLevel);
    static void logShopCycleItemBought(int32_t id, int32_t amount, int32_t currency, int32_t goldCost, int32_t gemCost,
                                       int32_t chestId, int32_t unitId, int32_t unitBaseLevel);
    static void logGoldBought(int32_t packId);
    static void logEggBought(int32_t eggId, int32_t level);
    static void logEggRushed(int32_t eggId, int32_t level, bool openImmediately);
    static void logGoldConvertedShopCycleItem(int32_t gold, int32_t cycleItemId);
    static void logGoldConvertedCardUpgrade(int32_t gold, int32_t unitId, int32_t baseLevel);

    // Matchmaking and battles.
    static void logMatchmakeStarted(const char* mode, float estimatedSeconds, float fakeEstimatedSeconds);
    static void logMatchFound(const char* mode, float waitedSeconds);
    static void logMatchmakeCancelled(const char* mode, float waitedSeconds, float estimatedSeconds);
    static void logBattlePlayerLevels(int32_t level0, int32_t level1);
    static void logTrainingBattleStarted();
    static void logTutorialBattleResult(const char* name, int32_t endTick, int32_t won);
    static void logBattleResult(int32_t ownScore, int32_t opponentScore, int32_t endTick);

    // Disconnects and connection quality.
    static void logMenuOutOfSyncDisconnect();
    static void logLagDisconnect();
    static void logMatchmakeForceCancelDisconnect();
    static void logAccountSwitchedDisconnect();
    static void logWipeProgressDisconnect();
    static void logLoginFromAnotherDeviceDisconnect();
    static void logLostConnection(int32_t onLoginScreen);
    static void logConnectionSample(int32_t pingMs, int32_t keepAliveAgeMs);
    static void logPingThreshold(int32_t pingMs);
    static void logKeepAliveThreshold(int32_t keepAliveAgeMs);

    // Social features, clans, offers and trials.
    static void logFacebookConnected(const char* from);
    static void logNewsOpened(const char* opener);
    static void logSocialMediaButton(const char* name, const char* from);
    static void logAccountAlreadyBound(const char* answer, const char* type, const char* platform);
    static void logFriendlyDirectAction(const char* action);
    static void logReminderAction(const char* action);
    static void logLeaderboardOpened(const char* type);
    static void logCreateClan();
    static void logJoinClan();
    static void logKickClanMember(int32_t score);
    static void logClanChestAvailable(int32_t level);
    static void logClanChestInactive();
    static void logClanChestActive(int32_t level);
    static void logClanChestCompleted(int32_t level);
    static void logClanChestClaimed(int32_t level);
    static void logScrollUnlocked(int32_t scrollId);
    static void logEmojiImageUsed(int32_t id);
    static void logEmojiTextUsed(int32_t id);
    static void logEmojisMuted();
    static void logVidlarkOpened();
    static void logBattleLogOpened();
    static void logDataReceivedOnMainEnter(int32_t bytes);
    static void logReachedLand(int32_t land);
    static void logTrialEvent(int32_t kind, int32_t trialId, int32_t difficulty);
    static void logChallengeTryBought(int32_t gemCost);
    static void logChallengeEnteredMatchmaking(int32_t eventId);
    static void logSpecialOfferAvailable(int32_t shopId);
    static void logSpecialOfferShown(int32_t shopId, int32_t fromPopup);
    static void logSpecialOfferShownUnitChest(int32_t shopId, int32_t unitId, int32_t fromPopup);
    static void logSpecialOfferDaysNext(int32_t next, int32_t starterPack, int32_t chest, int32_t pack);
};

} // namespace kv
