// Scripted call sequences, one per event family, through the JSON-lines sink
// with a fixed clock and a scripted game; the lines must match the golden
// files byte for byte. KV_UPDATE_ANALYTICS_GOLDEN=1 rewrites the goldens
// (on purpose only).

#include "platform/analytics/Analytics.h"
#include "platform/analytics/AnalyticsJsonLinesSink.h"
#include "platform/analytics/AnalyticsLineWriter.h"
#include "support/RecordingAnalyticsSink.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using kv::Analytics;

// Keeps one service's lines, tagged with the service, for the merged golden.
class GoldenLineWriter : public kv::AnalyticsLineWriter {
public:
    // The list is borrowed, not copied, and the fixture hands the same one to each writer, so it
    // has to outlive them all.
    GoldenLineWriter(std::vector<std::string>& lines, kv::AnalyticsService service) : m_lines(lines), m_service(service)
    {
    }
    void writeLine(std::string_view line) override
    {
        // Dropping the first character removes the opening brace, so {"seq":1,...} becomes
        // {"service":"...","seq":1,...}. This relies on the line being an object with at least one
        // member; an empty line would make substr throw.
        m_pending.push_back("{\"service\":\"" + std::string(kv::analyticsServiceName(m_service)) + "\"," +
                            std::string(line.substr(1)));
    }
    void flush() override
    {
        // Lines reach the shared list one service at a time here, so the list is not in call order
        // until it is sorted. Clearing afterwards keeps a second flush, such as the sink's own at
        // destruction, from adding the same lines again.
        m_lines.insert(m_lines.end(), m_pending.begin(), m_pending.end());
        m_pending.clear();
    }

private:
    std::vector<std::string>& m_lines;
    kv::AnalyticsService m_service;
    std::vector<std::string> m_pending;
};

// Each test makes its scripted calls and ends with compareWithGolden, which is where the
// comparison happens. A test that left out that last call would check nothing.
class AnalyticsGolden : public kvtest::AnalyticsRecordingTest {
protected:
    // Declared before the sink, which flushes its writers when it goes.
    std::vector<std::string> lines;
    // This vector owns the writers while the sink gets raw pointers to them. Each writer is a
    // separate heap object, so the vector can grow without moving one the sink already points at.
    std::vector<std::unique_ptr<GoldenLineWriter>> writers;
    kv::AnalyticsJsonLinesSink jsonSink;

    void SetUp() override
    {
        // The base runs first, so the sink and the clock value set further down are the ones in
        // force when the test body starts.
        AnalyticsRecordingTest::SetUp();
        // The cast needs the service values to run from 0 without gaps. A service without a writer
        // here would have its lines missing from the golden.
        for (int i = 0; i < kv::kAnalyticsServiceCount; ++i) {
            const auto service = static_cast<kv::AnalyticsService>(i);
            writers.push_back(std::make_unique<GoldenLineWriter>(lines, service));
            jsonSink.setWriter(service, writers.back().get());
        }
        Analytics::setSink(&jsonSink);
        // The clock is written into the lines, so another start value changes the goldens. It
        // moves only through tick(), and calls between two ticks share one time.
        query.now = 5000000;
    }

    void tick(uint32_t milliseconds) { query.now += milliseconds; }

    // The lines in call order (the sequence numbers) against the golden.
    void compareWithGolden(const char* family)
    {
        // The writers hold their lines until they are flushed; without this the list would lack
        // whatever is still pending.
        Analytics::flush();
        auto seqOf = [](const std::string& line) {
            // Reading the line back with jsoncpp also checks it: text that is not valid JSON makes
            // the extraction throw, which fails the test.
            Json::Value value;
            std::istringstream in(line);
            in >> value;
            return value["seq"].asUInt64();
        };
        // The sink numbers records in one count across all services, so sorting by it undoes the
        // grouping by service: batches 1, 3 and 2 come back as 1, 2, 3.
        std::stable_sort(lines.begin(), lines.end(),
                         [&](const std::string& a, const std::string& b) { return seqOf(a) < seqOf(b); });
        std::string text;
        for (const std::string& line : lines) {
            text += line;
            // The last line gets a line feed too, so a golden file has to end with one to match.
            text += '\n';
        }
        const std::string path = std::string(KV_TEST_DATA_DIR) + "/../platform/analytics/golden/" + family + ".jsonl";
        const char* update = std::getenv("KV_UPDATE_ANALYTICS_GOLDEN");
        // Only the exact text 1 rewrites; unset, empty or any other value just compares. The
        // temporary stream closes at the end of its statement, so the read that follows sees the
        // whole new text. The golden folder must exist already, since opening a file does not
        // create it.
        if (update != nullptr && std::string(update) == "1") {
            std::ofstream(path, std::ios::binary) << text;
        }
        std::ifstream in(path, std::ios::binary);
        // The fatal check leaves this function at once, so a missing file is reported by its path
        // and not as a long text difference.
        ASSERT_TRUE(in) << "missing golden " << path;
        std::stringstream golden;
        // An empty golden puts the stream in a failed state but still yields an empty text, so the
        // comparison below works for it too.
        golden << in.rdbuf();
        EXPECT_EQ(text, golden.str()) << family;
    }
};

TEST_F(AnalyticsGolden, Core)
{
    Analytics::logApplicationLaunched();
    // The name mixes quotes, a control byte and a lone 0xff, which is not valid UTF-8, so escaping
    // and replacement both show in the golden.
    Analytics::setUser("Ada \"the\" \x01\xff", 1712, 3);
    tick(16);
    Analytics::renameUser("Eve", 1712, 3);
    Analytics::setUser("New", 5, -1);
    Analytics::logActivateState("Main");
    Analytics::logScreenShown("Shop");
    // Three texts make one full pair and leave the key b without a value.
    Analytics::sendCustomEventAndLog("Odd", Analytics::makeAttributeList({"a", "1", "b"}));
    // The key a comes twice and Reason has an empty value; the golden pins down what becomes of
    // both.
    Analytics::sendCustomEventAndLog("Pairs", Analytics::makeAttributeList({"a", "1", "Reason", "", "a", "2"}));
    Analytics::setTutorialIssues(3, 1, 0);
    Analytics::setLaggedProperty("Menu");
    Analytics::trackAttributionEvent("");
    Analytics::trackAttributionPurchase("gems_80", "gems", "0.99", "USD");
    Analytics::logSocialPurchase("gems_80", "gems", "0.99", "USD");
    Analytics::logAssert("Unexpected \"state\"");
    // The gate closes: content views, keys and breadcrumbs still go out.
    query.environment = true;
    // The query is read as the calls are made, so these settings affect the calls below and not
    // those already logged.
    query.environmentCode = 4;
    tick(1000);
    Analytics::logActivateState("Battle");
    Analytics::sendCustomEventAndLog("Hidden");
    Analytics::sendLogin("Login", true, {});
    compareWithGolden("core");
}

TEST_F(AnalyticsGolden, LifecycleLoginTutorialOpponent)
{
    query.home = true;
    query.tutorialComplete = false;
    query.nextStep = 1;
    Analytics::logApplicationLaunched();
    Analytics::logLogin(true, "");
    Analytics::logLevelStart(Analytics::tutorialStepName(1));
    tick(2000);
    Analytics::logLagIcon(true, false, true);
    Analytics::logApplicationResignActive();
    Analytics::logApplicationDidEnterBackground();
    // 61 s is just past the look-back of "Lagged last 60s", so the events on return fall outside
    // the window of the lag icon logged before.
    tick(61000);
    Analytics::logApplicationWillEnterForeground();
    Analytics::logApplicationDidBecomeActive();
    Analytics::logLevelEnd(Analytics::tutorialStepName(1), 1, 95);
    tick(120000);
    giveHome(0, 1, 120);
    Analytics::logTutorialCompletedAndNameSet();
    // Connection 0 is reported as "No Internet" and 5 as "WIFI"; it is put back after the failed
    // login so that the later events are online again.
    query.connection = 0;
    Analytics::logLogin(false, "FATAL ERROR");
    query.connection = 5;
    query.stack = {1, 30};
    query.matchmakingWait = 12.7f;
    Analytics::logApplicationDidEnterBackground();
    Analytics::logPushNotificationsEnabled();
    // The report goes out once per process, so this second call adds no line.
    Analytics::logPushNotificationsEnabled();
    query.state = 2;
    // With the local player at index 0 the opponent is the second name, whose quotes need escaping
    // in each event that carries it.
    query.localIndex = 0;
    query.playerNames = {"Ada", "Rival \"R\""};
    Analytics::logOpponentSling(10);
    // Battle time runs at 60 ticks a second: 2700 ticks after the sling at tick 10 is 45 s, the
    // first silence that is reported.
    Analytics::logOpponentInactivity(10 + 2700);
    // Six slings 30 ticks apart. The first comes 2990 ticks after the one at tick 10, a long
    // enough pause to start the count again, so the sixth, at tick 3150, is the one past the fifth
    // that reports spam.
    for (int32_t t = 3000; t < 3000 + 6 * 30; t += 30) {
        Analytics::logOpponentSling(t);
    }
    Analytics::logOpponentLeft();
    Analytics::logOpponentRejoined();
    Analytics::logReceiveLocalNotification();
    Analytics::logReceiveRemoteNotification();
    Analytics::logApplicationWillTerminate();
    compareWithGolden("lifecycle");
}

TEST_F(AnalyticsGolden, LagAndFullSync)
{
    giveHome(1450, 9, 1400);
    Analytics::logLagIcon(false, false, true);
    Analytics::logLagIcon(true, true, false);
    // While offline the icon is still logged but the lagged property stays as it was.
    query.connection = 0;
    Analytics::logLagIcon(true, true, true);
    query.connection = 5;
    Analytics::logContinueBattleFromStartup();
    tick(1000);
    // The three full syncs take different branches: this one comes 1 s after the continuation, the
    // next 3 s after the activation, and the last 13 s after it, when neither explains it any
    // more.
    Analytics::logFullSync(12, true);
    tick(10000);
    Analytics::logApplicationDidBecomeActive();
    tick(3000);
    Analytics::logFullSync(-15, false);
    tick(10000);
    Analytics::logFullSync(7, false);
    compareWithGolden("lag");
}

TEST_F(AnalyticsGolden, PurchasesShopEconomy)
{
    giveHome();
    query.rarities = {{4, 1}, {8, 3}};
    Analytics::logAddToCart("Gems planned to buy (Resource Bar)");
    // The planned purchase replaces the reason stored by the cart call above, and the checkout and
    // failures that follow draw on it.
    Analytics::logGemsPlannedEggRush(47, 2, 3);
    Analytics::logStartCheckout("4.99", "EUR");
    Analytics::logPurchaseFailure("gems_500", "gems_500", "gems_500", "4.99", "EUR", false);
    Analytics::logPurchaseFailed();
    // Failures do not empty the stored purchase, so the attempt can fail twice and still succeed
    // below with its reason and product intact.
    Analytics::logPurchaseFailure("gems_500", "gems_500", "gems_500", "4.99", "EUR", false);
    Analytics::logPurchaseValidationFailed(Analytics::purchaseValidationMessage(1).c_str());
    Analytics::setPurchaseInfo("gems_500", "gems_500", "gems_500", "4.99", "EUR");
    Analytics::logPurchaseSucceeded();
    // The success has emptied the stored purchase and these null and empty texts supply nothing,
    // so the cancellation after it has no product or reason to name.
    Analytics::logPurchaseFailure(nullptr, nullptr, nullptr, "", nullptr, false);
    Analytics::logPurchaseCancelled();
    Analytics::logGemsPlannedEggBuy(12, 1, 1);
    Analytics::logGemsPlannedCardBuy(30, 4, 2);
    Analytics::logGemsPlannedCardUpgrade(47, 4, 3);
    Analytics::logGemsPlannedGoldBuy(100);
    Analytics::logGemsPlannedChallengeTries(20);
    Analytics::logGemsPlannedShopCycleItem(25);
    Analytics::logGemsPlanned(-3);
    Analytics::logGemsNeeded(nullptr, 8);
    Analytics::logShopVisited();
    Analytics::logUnitBought(4, 1, 500, 0);
    Analytics::logUnitBought(8, 1, 0, -1);
    // Unit 99 is not among the rarities scripted above, unlike 4 and 8.
    Analytics::logUnitBought(99, 1, 0, 0);
    Analytics::logShopCycleItemShown(1, 100, 0, 50, 0, -1, -1, 0);
    Analytics::logShopCycleItemBought(1, 100, 0, 50, 0, -1, -1, 0);
    Analytics::logGoldBought(2);
    Analytics::logEggBought(3, 4);
    Analytics::logEggRushed(3, 4, false);
    Analytics::logGoldConvertedShopCycleItem(250, 7);
    Analytics::logGoldConvertedCardUpgrade(95, 4, 3);
    compareWithGolden("economy");
}

TEST_F(AnalyticsGolden, MatchmakingAndBattles)
{
    giveHome(350, 7, 350);
    query.battleCount = 3;
    Analytics::logLogin(true, "");
    tick(42000);
    Analytics::logMatchmakeStarted("1v1", 2.9f, 0.5f);
    Analytics::logMatchmakeCancelled("1v1", 5.5f, 2.9f);
    Analytics::logMatchmakeStarted("1v1", 2.9f, 0.5f);
    tick(12700);
    // The match is found 42000 + 12700 = 54700 ms after the login, which is what its time since
    // login is worked out from.
    Analytics::logMatchFound("1v1", 12.7f);
    Analytics::logBattlePlayerLevels(4, 30);
    Analytics::logLagIcon(true, false, true);
    tick(60000);
    // With no activation or continuation before it this sync counts, so together with the lag icon
    // it goes into the battle result below.
    Analytics::logFullSync(9, true);
    // At 60 ticks a second 10800 ticks are 180 s, so this battle ends one tick past three minutes.
    Analytics::logBattleResult(3, 1, 10801);
    Analytics::logTrainingBattleStarted();
    Analytics::logTutorialBattleResult("TUTORIAL_BATTLE_FIRST", 5400, 0);
    query.battleCount = 13;
    // Finding a match clears the lag and sync counts, so the second result starts from none.
    Analytics::logMatchFound("TeamQuick", 1.0f);
    Analytics::logBattlePlayerLevels(20, 25);
    Analytics::logBattleResult(1, 2, 3000);
    compareWithGolden("battles");
}

TEST_F(AnalyticsGolden, DisconnectsAndConnectionQuality)
{
    query.home = true;
    query.tutorialComplete = false;
    Analytics::logLagDisconnect();
    Analytics::logMenuOutOfSyncDisconnect();
    tick(1000);
    // Exactly 1000 ms after a known disconnect the cause still counts as known. One more
    // millisecond, as in the next call, and the loss is also reported with an unknown reason.
    Analytics::logLostConnection(0);
    giveHome();
    tick(1);
    Analytics::logLostConnection(1);
    Analytics::logMatchmakeForceCancelDisconnect();
    Analytics::logAccountSwitchedDisconnect();
    Analytics::logWipeProgressDisconnect();
    Analytics::logLoginFromAnotherDeviceDisconnect();
    tick(5000);
    Analytics::logApplicationDidBecomeActive();
    tick(4999);
    // 4999 ms after the activation is the last moment at which a lost connection is put down to
    // the return to the foreground.
    Analytics::logLostConnection(0);
    query.connection = 3;
    Analytics::logConnectionSample(2001, 38001);
    Analytics::logConnectionSample(120, 500);
    Analytics::logPingThreshold(501);
    Analytics::logKeepAliveThreshold(10500);
    compareWithGolden("disconnects");
}

TEST_F(AnalyticsGolden, SocialClansOffersTrials)
{
    giveHome(2250, 11, 2000);
    Analytics::logFacebookConnected("Reminder");
    Analytics::logNewsOpened("Manual");
    Analytics::logSocialMediaButton("Youtube", "News");
    Analytics::logAccountAlreadyBound("No", "LoadOldAccount", "GameCenter");
    Analytics::logFriendlyDirectAction("Received");
    Analytics::logReminderAction("FacebookShowClaim");
    Analytics::logLeaderboardOpened("PlayerSocial");
    Analytics::logCreateClan();
    Analytics::logJoinClan();
    Analytics::logKickClanMember(0);
    Analytics::logClanChestAvailable(1);
    Analytics::logClanChestInactive();
    Analytics::logClanChestActive(2);
    Analytics::logClanChestCompleted(2);
    Analytics::logClanChestClaimed(2);
    Analytics::logScrollUnlocked(3);
    Analytics::logEmojiImageUsed(5);
    Analytics::logEmojiTextUsed(6);
    Analytics::logEmojisMuted();
    Analytics::logVidlarkOpened();
    Analytics::logBattleLogOpened();
    // 614401 is one more than 600 * 1024.
    Analytics::logDataReceivedOnMainEnter(614401);
    Analytics::logReachedLand(4);
    Analytics::logReachedLand(-1);
    Analytics::logTrialEvent(3, 17, 1);
    Analytics::logTrialEvent(9, 17, 1);
    Analytics::logChallengeTryBought(-1);
    Analytics::logChallengeEnteredMatchmaking(12);
    Analytics::logSpecialOfferAvailable(31);
    Analytics::logSpecialOfferShown(31, 0);
    Analytics::logSpecialOfferShownUnitChest(31, 44, 1);
    Analytics::logSpecialOfferDaysNext(2, -1, 5, 2);
    compareWithGolden("social");
}

} // namespace
