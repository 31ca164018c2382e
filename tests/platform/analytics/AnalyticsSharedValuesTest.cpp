// The values the reports share across calls: lag and full-sync stamps and
// counts, the login and tutorial times, the opponent trackers, the purchase
// in progress and the disconnect stamps.

#include "foundation/system/AppError.h"
#include "platform/analytics/Analytics.h"
#include "support/RecordingAnalyticsSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using kv::Analytics;
using kv::AnalyticsDictionary;
using kv::AnalyticsService;

// Tests set the scripted query, make calls and read back what the recording sink kept. Because the
// values under test persist between calls, tests that loop over cases reset the state or clear the
// sink for each case.
class AnalyticsSharedValues : public kvtest::AnalyticsRecordingTest {
protected:
    // Gives the value of the first pair with that key. The placeholder for an absent key makes a
    // failed comparison say what was wrong.
    std::string attribute(const kvtest::SentAnalyticsEvent& event, const std::string& name)
    {
        for (const auto& [key, value] : event.attributes) {
            if (key == name) {
                return value;
            }
        }
        return "<missing>";
    }

    // The last custom event of that name.
    kvtest::SentAnalyticsEvent last(const std::string& name)
    {
        const auto events = sink.customEvents();
        // Searching from the back lets a test send the same event several times and look at the
        // newest without clearing the sink.
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->name == name) {
                return *it;
            }
        }
        // The failure is recorded but does not stop the test; the empty event returned makes a
        // later attribute() give its placeholder.
        ADD_FAILURE() << "no event " << name;
        return {};
    }

    size_t count(const std::string& name)
    {
        size_t n = 0;
        for (const auto& event : sink.customEvents()) {
            n += event.name == name ? 1 : 0;
        }
        return n;
    }
};

TEST_F(AnalyticsSharedValues, LaggedLast60sLooksBackFiftyNineNineNineMilliseconds)
{
    giveHome();
    struct LaggedCase {
        // Lambdas without captures convert to plain function pointers, so each case can carry its
        // own way of setting the stamp.
        void (*stamp)();
        uint32_t after;
        const char* lagged;
    };
    const LaggedCase cases[] = {
        {[] { Analytics::logLagIcon(false, true, false); }, 59999, "Yes"},
        {[] { Analytics::logLagIcon(false, true, false); }, 60000, "No"},
        {[] { Analytics::logFullSync(3, true); }, 59999, "Yes"},
        {[] { Analytics::logFullSync(3, false); }, 59999, "Yes"},
        {[] { Analytics::logFullSync(3, false); }, 60000, "No"},
    };
    for (const LaggedCase& c : cases) {
        // The reset drops the stamp of the case before, which could otherwise turn a "No" into a
        // "Yes". The recorded events stay, which is why last() is used below.
        Analytics::resetState();
        query.now = 200000;
        // Both kinds of lag stamp the same look-back: a lag icon and a full sync from either side.
        // 59999 ms later still reads "Yes", 60000 ms reads "No".
        c.stamp();
        query.now += c.after;
        Analytics::logApplicationDidBecomeActive();
        Analytics::logApplicationDidEnterBackground();
        const auto events = sink.customEvents();
        EXPECT_EQ(attribute(last("Enter foreground in Menus"), "Lagged last 60s"), c.lagged) << c.after;
        EXPECT_EQ(attribute(last("Enter background in Menus"), "Lagged last 60s"), c.lagged) << c.after;
    }
    // A stamp never set reads as long ago, even early in the clock.
    Analytics::resetState();
    // With the clock at 100, a stamp that was merely zero would look 100 ms old and read "Yes".
    query.now = 100;
    Analytics::logApplicationDidEnterBackground();
    EXPECT_EQ(attribute(last("Enter background in Menus"), "Lagged last 60s"), "No");
}

TEST_F(AnalyticsSharedValues, LoginSendsTypedEventsAndStampsTheLoginTime)
{
    giveHome();
    query.connection = 0;
    query.inClan = true;
    Analytics::logLogin(false, "FATAL ERROR");
    const auto logins = sink.records(AnalyticsService::FirstClient, "login");
    // With the tutorial done one call sends two typed logins: the plain one, and a second that
    // adds the trophy range.
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0]->text("method"), "Login");
    EXPECT_EQ(
        std::get<AnalyticsDictionary>(*logins[0]->find("attributes")),
        (AnalyticsDictionary{
            {"Connection", "No Internet"}, {"Reason", "FATAL ERROR"}, {"Country", "United States"}, {"Tribe", "Yes"}}));
    EXPECT_EQ(logins[1]->text("method"), "Login and Tutorial Completed");
    EXPECT_FALSE(std::get<bool>(*logins[1]->find("success")));
    EXPECT_EQ(std::get<AnalyticsDictionary>(*logins[1]->find("attributes")),
              (AnalyticsDictionary{{"Connection", "No Internet"},
                                   {"Reason", "FATAL ERROR"},
                                   {"Country", "United States"},
                                   {"Tribe", "Yes"},
                                   {"Total Trophies", "300-399"}}));
    // The custom event puts the missing connection in place of the reason passed in, while the
    // typed logins above keep "FATAL ERROR".
    EXPECT_EQ(attribute(last("Login Failed"), "Reason"), "No Internet");

    // In the tutorial only the plain login goes out; a success stamps the time.
    sink.clear();
    query.tutorialComplete = false;
    query.connection = 5;
    query.now = 500000;
    Analytics::logLogin(true, nullptr);
    ASSERT_EQ(sink.records(AnalyticsService::FirstClient, "login").size(), 1u);
    EXPECT_TRUE(sink.customEvents().empty());
    // 125400 ms after the login is 125 s, which lands in the range "120-130".
    query.now = 500000 + 125400;
    Analytics::logMatchFound("1v1", 1.0f);
    EXPECT_EQ(attribute(last("Match found"), "Time since login"), "120-130");
}

TEST_F(AnalyticsSharedValues, TutorialCompletionReportsWhatTheProcessCounted)
{
    query.home = true;
    query.tutorialComplete = false;
    query.connection = 3;
    query.now = 7000;
    // This step is the first one started, and it is the name reported as Start; the battle steps
    // after it do not replace it.
    Analytics::logLevelStart("TUTORIAL_INIT");
    query.now = 10000;
    Analytics::logLevelStart("TUTORIAL_BATTLE_FIRST");
    query.now = 15000;
    Analytics::logLevelStart("TUTORIAL_BATTLE_FIRST"); // the start time is kept
    // The three lag calls are counted whether they happen in a battle or outside one, which gives
    // the "3" expected below.
    Analytics::logLagIcon(true, false, true);
    Analytics::logLagIcon(true, false, true);
    Analytics::logLagIcon(false, false, true);
    Analytics::logLagDisconnect();
    // Out of sync disconnects have their own count next to lag disconnects, hence 2 and 1 in the
    // result.
    Analytics::logMenuOutOfSyncDisconnect();
    Analytics::logMenuOutOfSyncDisconnect();
    query.now = 10000 + 95500; // 95 s after the first battle began
    Analytics::logTutorialCompletedAndNameSet();

    // Dictionaries compare as lists of pairs, so this pins the order of the attributes as well as
    // their values.
    const AnalyticsDictionary expected{
        {"Connection", "3G"},     {"Country", "United States"},     {"Start", "TUTORIAL_INIT"}, {"Lags", "3"},
        {"Lag Disconnects", "1"}, {"Out of Sync Disconnects", "2"}, {"Duration", "90 - 119"}};
    EXPECT_EQ(last("Tutorial Completed And Name Set").attributes, expected);
    const auto signUps = sink.records(AnalyticsService::FirstClient, "sign_up");
    ASSERT_EQ(signUps.size(), 1u);
    EXPECT_EQ(signUps[0]->text("method"), "TutorialCompletedAndNameSet");
    EXPECT_EQ(std::get<AnalyticsDictionary>(*signUps[0]->find("attributes")), expected);
    // The lag icons above also set a user property on this client, so only the last value belongs
    // to the completion.
    EXPECT_EQ(sink.texts(AnalyticsService::SecondClient, "user_property", "value").back(), "21003");
    // The level starts went to the first client and the tracker.
    EXPECT_EQ(sink.texts(AnalyticsService::FirstClient, "level_start", "name"),
              (std::vector<std::string>{"TUTORIAL_INIT", "TUTORIAL_BATTLE_FIRST", "TUTORIAL_BATTLE_FIRST"}));
    // One tracker event for each of the three level starts, the repeated one included.
    EXPECT_EQ(sink.texts(AnalyticsService::Attribution, "event", "name").size(), 3u);
}

TEST_F(AnalyticsSharedValues, TutorialBattleLagsCountPerTutorialBattle)
{
    query.home = true;
    query.tutorialComplete = false;
    // This lag comes before the battle starts, and the start sets the count back to zero, so it is
    // missing from the "2" below.
    Analytics::logLagIcon(true, true, false);
    Analytics::logLevelStart("TUTORIAL_BATTLE_SECOND");
    Analytics::logLagIcon(true, true, false);
    Analytics::logLagIcon(true, true, false);
    // 1800 ticks at 60 a second are 30 s, which falls into "30-35"; the final 0 makes it a battle
    // not won.
    Analytics::logTutorialBattleResult("TUTORIAL_BATTLE_SECOND", 1800, 0);
    EXPECT_EQ(last("TUTORIAL_BATTLE_SECOND").attributes,
              (AnalyticsDictionary{{"Won", "No"}, {"Match End Time", "30-35"}, {"Lag Icons", "2"}}));
    Analytics::logLevelStart("TUTORIAL_MENU_EGG_OPEN"); // not a battle: no reset
    Analytics::logTutorialBattleResult("TUTORIAL_BATTLE_SECOND", 1800, 1);
    // Still 2: reporting a result does not clear the count, and neither does the menu step. Only
    // the start of another tutorial battle does, as the next step shows.
    EXPECT_EQ(attribute(last("TUTORIAL_BATTLE_SECOND"), "Lag Icons"), "2");
    Analytics::logLevelStart("TUTORIAL_BATTLE_FOURTH");
    Analytics::logTutorialBattleResult("TUTORIAL_BATTLE_FOURTH", 1800, 1);
    EXPECT_EQ(attribute(last("TUTORIAL_BATTLE_FOURTH"), "Lag Icons"), "0");
}

TEST_F(AnalyticsSharedValues, OpponentSilenceFiresOncePerSilenceOnItsTick)
{
    query.state = 2;
    // The local player sits at index 1, so the opponent's name is taken from index 0.
    query.localIndex = 1;
    query.playerNames = {"Rival", "Me"};
    Analytics::logOpponentSling(100);
    // At 60 ticks a second 45 s are 2700 ticks, so the event is due at tick 2800. The loop stops
    // at 2900, well before the 60 s mark at 3700, and the ticks after 2800 must not send it again.
    for (int32_t tick = 100; tick <= 100 + 2800; ++tick) {
        Analytics::logOpponentInactivity(tick);
    }
    // A new sling makes the thresholds due once more, counted from 3000: 45, 60, 90 and 120 s fall
    // on ticks 5700, 6600, 8400 and 10200, and the loop runs to 10300.
    Analytics::logOpponentSling(3000);
    for (int32_t tick = 3000; tick <= 3000 + 7300; ++tick) {
        Analytics::logOpponentInactivity(tick);
    }
    EXPECT_EQ(
        sink.customEventNames(),
        (std::vector<std::string>{"Opponent has not slinged for 45 seconds", "Opponent has not slinged for 45 seconds",
                                  "Opponent has not slinged for 60 seconds", "Opponent has not slinged for 90 seconds",
                                  "Opponent has not slinged for 120 seconds"}));
    EXPECT_EQ(attribute(sink.customEvents()[0], "Opponent Name"), "Rival");

    // Outside an online battle nothing; a tick before the last sling (a new
    // battle) forgets it.
    sink.clear();
    query.state = 1;
    // This tick is 45 s after the last sling and would be reported in an online battle; the state
    // alone holds it back.
    Analytics::logOpponentInactivity(3000 + 2700);
    query.state = 2;
    // Tick 10 lies before the sling at 3000, so that sling belongs to a battle that is over and is
    // dropped. The call at 5700 then has nothing to measure from.
    Analytics::logOpponentInactivity(10);
    Analytics::logOpponentInactivity(3000 + 2700);
    EXPECT_TRUE(sink.customEvents().empty());
}

TEST_F(AnalyticsSharedValues, QuickSlingsAfterTheFifthReportSpam)
{
    query.localIndex = 0;
    query.playerNames = {"Me", "Rival"};
    int32_t tick = 1000;
    // Slings 89 ticks apart stay just inside the limit, so all seven belong to one run. The sixth
    // and seventh are reported with the count so far.
    for (int i = 0; i < 7; ++i) {
        Analytics::logOpponentSling(tick);
        // The last sling is at 1000 + 6 * 89 = 1534 and the loop leaves tick at 1623, so tick + 1
        // further down is exactly 90 ticks after that sling.
        tick += 89;
    }
    const auto events = sink.customEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Opponent spammed units in very short period");
    EXPECT_EQ(events[0].attributes, (AnalyticsDictionary{{"Opponent Name", "Rival"}, {"Units", "6"}}));
    EXPECT_EQ(attribute(events[1], "Units"), "7");
    // A pause of 90 ticks starts the count again; a match found clears it.
    Analytics::logOpponentSling(tick + 1);
    Analytics::logMatchFound("1v1", 0.0f);
    sink.clear();
    // Five quick slings are still allowed. Had the match not cleared the count, leftovers from
    // before could push it past five.
    for (int i = 0; i < 5; ++i) {
        Analytics::logOpponentSling(20 + i);
    }
    EXPECT_TRUE(sink.customEvents().empty());
}

TEST_F(AnalyticsSharedValues, FullSyncsAfterActivationOrContinuationCountNothing)
{
    giveHome();
    query.now = 100000;
    Analytics::logApplicationDidBecomeActive();
    sink.clear();
    query.now = 103000;
    Analytics::logFullSync(30, true);
    // A sync 3 s after activation is still logged, under names that say it followed the
    // background, but it files no error.
    EXPECT_EQ(sink.customEventNames(), (std::vector<std::string>{"FULL SYNC", "FULL SYNC from Server",
                                                                 "FULL SYNC after background without login",
                                                                 "FULL SYNC Server after background without login"}));
    EXPECT_TRUE(sink.records(AnalyticsService::CrashReporter, "error").empty());

    Analytics::logContinueBattleFromStartup();
    // 4999 ms after the continuation but 7999 ms after the activation: the activation window has
    // closed, so it is the continuation that explains this sync, and the name says "and login".
    query.now = 107999;
    Analytics::logFullSync(30, false);
    EXPECT_EQ(sink.customEventNames().back(), "FULL SYNC Client after background and login");

    // Past both windows: counted, stamped and filed as an assertion.
    sink.clear();
    // 13 s after the activation and 10 s after the continuation, so neither excuses the sync.
    query.now = 113000;
    Analytics::logFullSync(7, false);
    EXPECT_EQ(sink.texts(AnalyticsService::CrashReporter, "error", "domain"),
              std::vector<std::string>{"FULL SYNC Client with WIFI"});
    Analytics::logBattleResult(1, 0, 600);
    // One client sync out of the two, and no server sync although one was logged: those within the
    // windows never reached the counts.
    EXPECT_EQ(attribute(last("Battle Result"), "Full Syncs Client"), "1");
    EXPECT_EQ(attribute(last("Battle Result"), "Full Syncs Server"), "0");
}

TEST_F(AnalyticsSharedValues, MatchFoundClearsWhatTheBattleResultCounts)
{
    giveHome();
    Analytics::logLagIcon(true, true, false);
    Analytics::logFullSync(5, true);
    Analytics::logBattleResult(1, 1, 60);
    EXPECT_EQ(attribute(last("Battle Result"), "Lag Icons"), "1");
    EXPECT_EQ(attribute(last("Battle Result"), "Full Syncs Server"), "1");
    // This clears the counts checked above; without it the second result would say 3 lag icons and
    // 1 server sync.
    Analytics::logMatchFound("1v1", 3.0f);
    Analytics::logLagIcon(true, true, false);
    // The two calls differ in their last two flags, yet each adds one to the lag icons.
    Analytics::logLagIcon(true, false, true);
    Analytics::logBattleResult(1, 1, 60);
    EXPECT_EQ(attribute(last("Battle Result"), "Lag Icons"), "2");
    EXPECT_EQ(attribute(last("Battle Result"), "Full Syncs Server"), "0");
}

TEST_F(AnalyticsSharedValues, LagIconSetsTheLaggedPropertyUnlessOffline)
{
    struct LaggedPropertyCase {
        bool home, tutorialComplete, inBattle;
        int32_t connection;
        const char* property; // null: left unchanged
    };
    // The tutorial wins over the battle: the first two cases differ only in whether it is
    // complete. Without a home an unfinished tutorial does not count, so the fourth reads "Menu".
    // Connection 0 leaves the property alone.
    const LaggedPropertyCase cases[] = {
        {true, false, true, 5, "Tutorial"}, {true, true, true, 5, "Battle"}, {true, true, false, 4, "Menu"},
        {false, false, false, 5, "Menu"},   {true, true, true, 0, nullptr},
    };
    for (const LaggedPropertyCase& c : cases) {
        // Each case looks at the whole list of property values, so those of the case before have
        // to go first.
        sink.clear();
        query.home = c.home;
        query.tutorialComplete = c.tutorialComplete;
        query.connection = c.connection;
        Analytics::logLagIcon(c.inBattle, false, true);
        const auto values = sink.texts(AnalyticsService::SecondClient, "user_property", "value");
        if (c.property == nullptr) {
            EXPECT_TRUE(values.empty());
            // Being offline holds back the property but not the event itself.
            EXPECT_EQ(count("LAG RED ICON"), 1u);
        } else {
            EXPECT_EQ(values, std::vector<std::string>{c.property});
        }
    }
}

TEST_F(AnalyticsSharedValues, PurchaseFieldsLiveUntilASuccess)
{
    giveHome();
    // The call sends the cart record and also stores its reason for the purchase reports that
    // follow; 47 gems fall into the range "40 - 50".
    Analytics::logGemsPlannedEggRush(47, 3, 2);
    const auto carts = sink.records(AnalyticsService::FirstClient, "add_to_cart");
    ASSERT_EQ(carts.size(), 1u);
    EXPECT_EQ(std::get<AnalyticsDictionary>(*carts[0]->find("attributes")),
              (AnalyticsDictionary{{"Gems Needed", "40 - 50"}, {"Reason", "Gems planned to buy (Egg Rush)"}}));

    Analytics::logStartCheckout("", "EUR"); // nothing, nothing stored
    EXPECT_TRUE(sink.records(AnalyticsService::FirstClient, "start_checkout").empty());
    Analytics::logStartCheckout("4.99", "EUR");
    Analytics::logPurchaseFailure("gems_500", "gems_500", "gems_500", "4.99", "EUR", false);
    Analytics::logPurchaseFailed();
    // The reason comes from the planned purchase and the product from the failure, so both were
    // kept between calls.
    EXPECT_EQ(last("Purchase Failed").attributes,
              (AnalyticsDictionary{{"Reason", "Gems planned to buy (Egg Rush)"}, {"Product", "gems_500"}}));
    const auto failures = sink.records(AnalyticsService::FirstClient, "purchase");
    // Of the two failure calls only logPurchaseFailure sends a typed purchase; logPurchaseFailed
    // sends the custom event.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_FALSE(std::get<bool>(*failures[0]->find("success")));
    EXPECT_EQ(failures[0]->text("item_id"), "gems_500");

    // The store completes: null and empty texts keep what is stored.
    Analytics::setPurchaseInfo(nullptr, nullptr, "gems_500", "", nullptr);
    // Price and currency were not supplied again, so 4.99 and EUR come from the failed attempt.
    // The success is sent to the tracker and the social network as well, and then empties the
    // stored purchase.
    Analytics::logPurchaseSucceeded();
    const auto purchases = sink.records(AnalyticsService::FirstClient, "purchase");
    ASSERT_EQ(purchases.size(), 2u);
    EXPECT_TRUE(std::get<bool>(*purchases[1]->find("success")));
    EXPECT_DOUBLE_EQ(std::get<double>(*purchases[1]->find("price")), 4.99);
    EXPECT_EQ(purchases[1]->text("currency"), "EUR");
    EXPECT_EQ(sink.texts(AnalyticsService::Attribution, "purchase", "revenue"), std::vector<std::string>{"4.99"});
    EXPECT_EQ(sink.records(AnalyticsService::SocialEvents, "purchase").size(), 1u);

    // Sent right after the success to show that nothing of that purchase is left to be reported
    // under another event.
    Analytics::logPurchaseCancelled();
    EXPECT_EQ(last("Purchase Cancelled").attributes,
              (AnalyticsDictionary{{"Reason", "Unknown"}, {"Product", "Unknown"}}));
    // With everything emptied, a second success reaches neither tracker nor network.
    Analytics::logPurchaseSucceeded();
    // The totals include the first success, so 1 means the second added nothing.
    EXPECT_EQ(sink.records(AnalyticsService::Attribution, "purchase").size(), 1u);
    EXPECT_EQ(sink.records(AnalyticsService::SocialEvents, "purchase").size(), 1u);
}

TEST_F(AnalyticsSharedValues, ReceiptValidationFailuresNameTheirCodeAndFileIt)
{
    // Codes 1 and 2 have a description. Other codes, negative ones included, give the number
    // alone, without the dash.
    const std::pair<int32_t, const char*> cases[] = {
        {1, "Purchase Validation Failed: Error Code 1 - Sending receipt data was not successful."},
        {2, "Purchase Validation Failed: Error Code 2 - Invalid Receipt"},
        {7, "Purchase Validation Failed: Error Code 7"},
        {-3, "Purchase Validation Failed: Error Code -3"},
    };
    for (const auto& [code, message] : cases) {
        sink.clear();
        Analytics::logPurchaseValidationFailed(Analytics::purchaseValidationMessage(code).c_str());
        EXPECT_EQ(sink.customEventNames(), std::vector<std::string>{message});
        // The same message names the custom event and the domain of the filed error, so a change
        // to its wording shows up in both.
        EXPECT_EQ(sink.texts(AnalyticsService::CrashReporter, "error", "domain"), std::vector<std::string>{message});
    }
}

TEST_F(AnalyticsSharedValues, LostConnectionsLookAtActivationAndKnownDisconnects)
{
    struct LostCase {
        const char* label;
        void (*before)();
        uint32_t after;
        std::vector<std::string> events;
    };
    // Two windows with different ends: activation explains a loss for less than 5000 ms, a known
    // disconnect for up to and including 1000 ms. Outside both, a second event with an unknown
    // reason joins "Lost Connection".
    const LostCase cases[] = {
        {"4999 ms after activation",
         [] { Analytics::logApplicationDidBecomeActive(); },
         4999,
         {"Lost Connection When To Foreground"}},
        {"5000 ms after activation",
         [] { Analytics::logApplicationDidBecomeActive(); },
         5000,
         {"Lost Connection", "Lost Connection Unknown Reason"}},
        {"1000 ms after a lag disconnect", [] { Analytics::logLagDisconnect(); }, 1000, {"Lost Connection"}},
        {"1001 ms after a lag disconnect",
         [] { Analytics::logLagDisconnect(); },
         1001,
         {"Lost Connection", "Lost Connection Unknown Reason"}},
        {"just after a wipe", [] { Analytics::logWipeProgressDisconnect(); }, 0, {"Lost Connection"}},
        {"just after another device",
         [] { Analytics::logLoginFromAnotherDeviceDisconnect(); },
         10,
         {"Lost Connection"}},
        {"just after a switch", [] { Analytics::logAccountSwitchedDisconnect(); }, 10, {"Lost Connection"}},
        {"just after a force cancel", [] { Analytics::logMatchmakeForceCancelDisconnect(); }, 10, {"Lost Connection"}},
        {"just after out of sync", [] { Analytics::logMenuOutOfSyncDisconnect(); }, 10, {"Lost Connection"}},
    };
    for (const LostCase& c : cases) {
        // Stamps from the case before would otherwise still explain this loss, as the clock is set
        // back to the same value each time.
        Analytics::resetState();
        query.now = 300000;
        c.before();
        // The setup call sends events of its own; clearing after it leaves only those of the lost
        // connection to compare.
        sink.clear();
        query.now += c.after;
        Analytics::logLostConnection(0);
        EXPECT_EQ(sink.customEventNames(), c.events) << c.label;
    }
    // Stamps never set are no known cause, even while the clock is small
    // (it wraps every 49.7 days); nor is a full sync then expected.
    Analytics::resetState();
    sink.clear();
    // At 500 ms an unset stamp taken as zero would fall inside both windows and hide the unknown
    // reason.
    query.now = 500;
    Analytics::logLostConnection(1);
    Analytics::logFullSync(1, true);
    EXPECT_EQ(sink.customEventNames(),
              (std::vector<std::string>{"Lost Connection", "Lost Connection Unknown Reason", "FULL SYNC",
                                        "FULL SYNC from Server", "FULL SYNC without after background",
                                        "FULL SYNC Server without after background"}));
}

TEST_F(AnalyticsSharedValues, DisconnectsCountAndFileTheirAssertions)
{
    query.home = true;
    query.tutorialComplete = false;
    Analytics::logLagDisconnect();
    query.tutorialComplete = true;
    query.connection = 4;
    // The text of the filed error follows the tutorial and the connection, but both calls add to
    // one count, which reads 2 below.
    Analytics::logLagDisconnect();
    Analytics::logMenuOutOfSyncDisconnect();
    EXPECT_EQ(sink.texts(AnalyticsService::CrashReporter, "error", "domain"),
              (std::vector<std::string>{"Lag Disconnect in Tutorial with WIFI", "Lag Disconnect with 4G",
                                        "Menu Out of Sync"}));
    // Passing zeros here does not touch the counts: the completion below still reports 2 and 1.
    Analytics::setTutorialIssues(0, 0, 0);
    Analytics::logTutorialCompletedAndNameSet();
    EXPECT_EQ(attribute(last("Tutorial Completed And Name Set"), "Lag Disconnects"), "2");
    EXPECT_EQ(attribute(last("Tutorial Completed And Name Set"), "Out of Sync Disconnects"), "1");
}

TEST_F(AnalyticsSharedValues, PushReportGoesOutOncePerProcess)
{
    query.pushEnabled = false;
    Analytics::logPushNotificationsEnabled();
    query.pushEnabled = true;
    // The setting has changed in between, yet nothing more is sent: the first call has used up the
    // one report, whatever it said.
    Analytics::logPushNotificationsEnabled();
    EXPECT_EQ(sink.customEvents(),
              (std::vector<kvtest::SentAnalyticsEvent>{{"Push Notifications Enabled", {{"Enabled", "No"}}}}));
}

// The observers below are lambdas without captures and get a null context, so they cannot reach
// the fixture and collect here instead. The list outlives each test, so it has to be cleared
// before use.
std::vector<std::string>& countryReports()
{
    static std::vector<std::string> reports;
    return reports;
}

TEST_F(AnalyticsSharedValues, ADamagedCountryTableIsReportedOnce)
{
    // Working on a copy of the current settings changes the table path alone and keeps the rest as
    // the fixture left it.
    kv::AnalyticsSettings settings = Analytics::getSettings();
    settings.countryTable = "/nonexistent/iso_3166-1.json";
    Analytics::configure(settings);
    countryReports().clear();
    f::AppError::instance().setObserver([](int, const char* text, void*) { countryReports().push_back(text); },
                                        nullptr);
    Analytics::logWipeProgressDisconnect();
    // Each of these events looks up the country, so a second report would show if the failed load
    // were not remembered.
    Analytics::logWipeProgressDisconnect();
    // The observer is global and would go on collecting, so it comes off as soon as the calls
    // under test are done.
    f::AppError::instance().setObserver(nullptr, nullptr);
    EXPECT_EQ(countryReports().size(), 1u);
    EXPECT_EQ(attribute(last("Wipe Progress Disconnect"), "Country"), "Unknown");

    // A table nested 1000 arrays deep: refused ("Unknown"), reported once,
    // and the process goes on.
    char folder[] = "/tmp/kv_country_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string deep = std::string(folder) + "/iso_3166-1.json";
    std::ofstream(deep) << "{\"3166-1\": " << std::string(1000, '[') << std::string(1000, ']') << "}";
    settings = Analytics::getSettings();
    settings.countryTable = deep;
    settings.locale = "en_GB.UTF-8";
    // Configuring again starts afresh: although the missing table has been reported already, this
    // one gets a report of its own.
    Analytics::configure(settings);
    countryReports().clear();
    f::AppError::instance().setObserver([](int, const char* text, void*) { countryReports().push_back(text); },
                                        nullptr);
    EXPECT_EQ(Analytics::getCountryName(), "Unknown");
    // The second lookup gives the same answer and must not add to the reports.
    EXPECT_EQ(Analytics::getCountryName(), "Unknown");
    f::AppError::instance().setObserver(nullptr, nullptr);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(countryReports().size(), 1u);
    // The report names the file and says it is not a country table, so a table that opens but
    // cannot be used is described by its content.
    EXPECT_NE(countryReports()[0].find("iso_3166-1.json: not a country table"), std::string::npos)
        << countryReports()[0];
    countryReports().clear();
    countryReports().push_back("(the damaged table's)");

    // A locale without a territory is no damage: "Unknown", no report.
    settings = Analytics::getSettings();
    // The path goes back to the real table, so from here on the locale alone decides the answer.
    settings.countryTable = kv::kAnalyticsIsoCountryTable;
    settings.locale = "C.UTF-8";
    Analytics::configure(settings);
    EXPECT_EQ(Analytics::getCountryName(), "Unknown");
    settings.locale = "de_AT.UTF-8";
    Analytics::configure(settings);
    // The real table is used once configured: the earlier failures do not stick, and AT is found.
    EXPECT_EQ(Analytics::getCountryName(), "Austria");
    EXPECT_EQ(countryReports().size(), 1u);
}

} // namespace
