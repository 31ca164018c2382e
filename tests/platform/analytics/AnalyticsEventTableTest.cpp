// Every event builder against what it must send: names, attribute pairs in
// order, the attribution events it tracks, and what the gate lets through.

#include "platform/analytics/Analytics.h"
#include "support/RecordingAnalyticsSink.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::Analytics;
using kv::AnalyticsService;
using kvtest::SentAnalyticsEvent;

// Holds one row of a table-driven test: a builder call on Analytics and the calls it must cause in
// the recording sink. Each family function returns a vector of these rows, and both tests at the
// end walk the families, put Analytics and the query back to a known state, run the row's call and
// compare what the sink recorded. The first test runs with the default query and checks custom
// events, attribution names and breadcrumbs. The second closes the gate for the first client and
// expects the attribution names and breadcrumbs to stay the same. Rows share process-wide
// Analytics state, so the reset must come before each call.
struct EventTableCase {
    const char* label;
    // Runs on a query that already has the defaults from prepare, so a row sets just the fields in
    // which it differs.
    std::function<void(kv::RecordingAnalyticsQuery&)> setup; // may be empty
    // Kept as a function because the row is built before the state is reset. Arguments worked out
    // by Analytics itself, such as purchaseValidationMessage(7), are then also evaluated after the
    // reset, at the moment of the call.
    std::function<void()> call;
    // Compared as a whole vector, so the order of events and of the pairs inside an event both
    // count. An empty list is an expectation too: the builder must send no custom event, as with a
    // successful login.
    std::vector<SentAnalyticsEvent> events;
    // Names expected at the attribution service, in order and without attributes. They are listed
    // apart from the events because the two can differ: "level start" tracks a name but sends no
    // custom event, and land 4 sends "Reached Land" while tracking "Reached Land 4".
    std::vector<std::string> tracked;
};

// The attributes every connection report ends with.
const char* const kWifi = "WIFI";
const char* const kUs = "United States";

// Covers process start and end, moves between background and foreground, login and the tutorial.
// Entering the foreground sends nothing; becoming active sends a plain event first and then a
// second one naming the place. A failed login on connection 0 must report "No Internet" as its
// reason even though the caller passed "FATAL ERROR", while on WIFI the caller's "Maintenance" is
// kept.
std::vector<EventTableCase> lifecycleCases()
{
    using Q = kv::RecordingAnalyticsQuery;
    // The stack rows pin down how the place in an event name is chosen. {30, 45} expects Battle
    // and {1, 30} expects Matchmaking, so 45 decides when both 30 and 45 are there. {45, 28, 120}
    // expects Results, although 45 is also in the stack and 120 comes last. {1} alone gives Menus.
    // The expected trophies range comes from the home that prepare supplies.
    return {
        {"launched", {}, [] { Analytics::logApplicationLaunched(); }, {{"Application launched", {}}}, {}},
        {"remote", {}, [] { Analytics::logReceiveRemoteNotification(); }, {{"Receive Remote Notification", {}}}, {}},
        {"local", {}, [] { Analytics::logReceiveLocalNotification(); }, {{"Receive Local Notification", {}}}, {}},
        {"resign", {}, [] { Analytics::logApplicationResignActive(); }, {{"Application Resign Active", {}}}, {}},
        {"terminate", {}, [] { Analytics::logApplicationWillTerminate(); }, {{"Application Will Terminate", {}}}, {}},
        {"will enter foreground", {}, [] { Analytics::logApplicationWillEnterForeground(); }, {}, {}},
        {"background in results under a popup and the battle",
         [](Q& q) { q.stack = {45, 28, 120}; },
         [] { Analytics::logApplicationDidEnterBackground(); },
         {{"Enter background in Results", {{"Total Trophies", "300-399"}, {"Lagged last 60s", "No"}}}},
         {}},
        {"background in battle",
         [](Q& q) { q.stack = {30, 45}; },
         [] { Analytics::logApplicationDidEnterBackground(); },
         {{"Enter background in Battle", {{"Total Trophies", "300-399"}, {"Lagged last 60s", "No"}}}},
         {}},
        {"background in menus",
         [](Q& q) { q.stack = {1}; },
         [] { Analytics::logApplicationDidEnterBackground(); },
         {{"Enter background in Menus", {{"Total Trophies", "300-399"}, {"Lagged last 60s", "No"}}}},
         {}},
        {"foreground in matchmaking after 12.7 s",
         [](Q& q) {
             // With 30 on top of 1 the place is Matchmaking, which is also what adds the "Waited
             // time" pair that the background rows don't have.
             q.stack = {1, 30};
             // A fractional wait inside a range: 12.7 seconds must be reported as "10-15".
             q.matchmakingWait = 12.7f;
         },
         [] { Analytics::logApplicationDidBecomeActive(); },
         {{"Application Did Become Active", {}},
          {"Enter foreground in Matchmaking",
           {{"Total Trophies", "300-399"}, {"Waited time", "10-15"}, {"Lagged last 60s", "No"}}}},
         {}},
        {"foreground in the tutorial",
         [](Q& q) {
             // An unfinished tutorial takes over the event: it is named for the tutorial and
             // carries a tutorial ID in place of the trophies range.
             q.tutorialComplete = false;
             // Step 105 must be turned into the text "TUTORIAL_BATTLE_SECOND", so this row also
             // guards the mapping from step number to name.
             q.nextStep = 105;
         },
         [] { Analytics::logApplicationDidBecomeActive(); },
         {{"Application Did Become Active", {}},
          {"Enter foreground in Tutorial", {{"Tutorial ID", "TUTORIAL_BATTLE_SECOND"}, {"Lagged last 60s", "No"}}}},
         {}},
        {"failed login without internet",
         [](Q& q) { q.connection = 0; },
         [] { Analytics::logLogin(false, "FATAL ERROR"); },
         {{"Login Failed", {{"Connection", "No Internet"}, {"Reason", "No Internet"}, {"Country", kUs}}}},
         {}},
        {"failed login for maintenance",
         {},
         [] { Analytics::logLogin(false, "Maintenance"); },
         {{"Login Failed", {{"Connection", kWifi}, {"Reason", "Maintenance"}, {"Country", kUs}}}},
         {}},
        {"successful login", {}, [] { Analytics::logLogin(true, ""); }, {}, {}},
        {"level start", {}, [] { Analytics::logLevelStart("TUTORIAL_BATTLE_FIRST"); }, {}, {"TUTORIAL_BATTLE_FIRST"}},
        {"level end",
         {},
         [] { Analytics::logLevelEnd("TUTORIAL_MENU_EGG_OPEN", 1, 61); },
         {{"TUTORIAL_MENU_EGG_OPEN", {{"Duration", "60-70"}}}},
         {}},
        {"tutorial completed in a fresh process",
         {},
         [] { Analytics::logTutorialCompletedAndNameSet(); },
         {{"Tutorial Completed And Name Set",
           {{"Connection", kWifi},
            {"Country", kUs},
            {"Start", "Not Set"},
            {"Lags", "0"},
            {"Lag Disconnects", "0"},
            {"Out of Sync Disconnects", "0"},
            {"Duration", "-1"}}}},
         {}},
        {"push permission",
         [](Q& q) { q.pushEnabled = true; },
         [] { Analytics::logPushNotificationsEnabled(); },
         {{"Push Notifications Enabled", {{"Enabled", "Yes"}}}},
         {}},
        {"opponent left", {}, [] { Analytics::logOpponentLeft(); }, {{"Opponent left Fraxle", {}}}, {}},
        {"opponent rejoined", {}, [] { Analytics::logOpponentRejoined(); }, {{"Opponent rejoined Fraxle", {}}}, {}},
    };
}

// Covers the lag icon and full syncs, whose events share three leading pairs. One call fans out
// into several events: a summary with the reasons as pairs, then one event per reason with the
// reason in its name. For the lag icon, an unfinished tutorial wins over the battle flag in those
// names, yet the summary still says Battle "Yes".
std::vector<EventTableCase> lagCases()
{
    using Q = kv::RecordingAnalyticsQuery;
    // These pairs come first in the events built from them, so the order here is part of the
    // expectation. Moving a pair would fail the rows that use base directly as well as those that
    // go through with.
    const kv::AnalyticsDictionary base{{"Connection", kWifi}, {"Total Trophies", "300-399"}, {"Country", kUs}};
    // Builds an expected dictionary as the shared pairs followed by the row's own. Base is
    // captured by value, so the helper doesn't depend on the outer variable after it is made.
    auto with = [base](std::initializer_list<std::pair<std::string, std::string>> more) {
        // The copy is needed because a capture by value is const in a lambda that isn't mutable.
        // It also means that pairs added for one event can't leak into the next.
        kv::AnalyticsDictionary out = base;
        // Appending at the end keeps the given order. The dictionary may hold pairs in whatever
        // sequence it is given, so nothing sorts them into place later.
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    // The full sync rows show when the counters move. For a first client sync, "FULL SYNC" and
    // "FULL SYNC from Client" carry the count before it, 0, and the two "without after background"
    // events carry the count after it, 1. The server counter stays 0 throughout. The server row
    // mirrors this, and expects client 0 again, which holds because the state is reset between
    // rows. The two counters also swap places between the first and third events. A delta of 7
    // falls in "0 - 10", and -15 in "-10 - -20", with the end nearer zero first.
    return {
        {"lag icon in the menus, ping late",
         {},
         [] { Analytics::logLagIcon(false, false, true); },
         {{"LAG RED ICON", with({{"Reason: Ping Time", "Yes"}, {"Battle", "No"}})}, {"Lag (Ping Time) In Menus", base}},
         {}},
        {"lag icon in battle, keep-alive late",
         {},
         [] { Analytics::logLagIcon(true, true, false); },
         {{"LAG RED ICON", with({{"Reason: Keep Alive", "Yes"}, {"Battle", "Yes"}})},
          {"Lag (Keep Alive) In Battle", base}},
         {}},
        {"lag icon in the tutorial, both late",
         [](Q& q) { q.tutorialComplete = false; },
         [] { Analytics::logLagIcon(true, true, true); },
         {{"LAG RED ICON", with({{"Reason: Keep Alive", "Yes"}, {"Reason: Ping Time", "Yes"}, {"Battle", "Yes"}})},
          {"Lag (Keep Alive) In Tutorial", base},
          {"Lag (Ping Time) In Tutorial", base}},
         {}},
        {"continuation", {}, [] { Analytics::logContinueBattleFromStartup(); }, {{"Continue battle from startup", {}}}, {}},
        {"first unexpected client full sync",
         {},
         [] { Analytics::logFullSync(7, false); },
         {{"FULL SYNC",
           with({{"Full Sync Client Counter Per Battle", "0"},
                 {"Full Sync Server Counter Per Battle", "0"},
                 {"Tick Delta", "0 - 10"}})},
          {"FULL SYNC from Client", with({{"Full Sync Client Counter Per Battle", "0"}, {"Tick Delta", "0 - 10"}})},
          {"FULL SYNC without after background",
           with({{"Full Sync Server Counter Per Battle", "0"},
                 {"Full Sync Client Counter Per Battle", "1"},
                 {"Tick Delta", "0 - 10"}})},
          {"FULL SYNC Client without after background",
           with({{"Full Sync Client Counter Per Battle", "1"}, {"Tick Delta", "0 - 10"}})}},
         {}},
        {"unexpected server full sync going back",
         {},
         [] { Analytics::logFullSync(-15, true); },
         {{"FULL SYNC",
           with({{"Full Sync Client Counter Per Battle", "0"},
                 {"Full Sync Server Counter Per Battle", "0"},
                 {"Tick Delta", "-10 - -20"}})},
          {"FULL SYNC from Server", with({{"Full Sync Server Counter Per Battle", "0"}, {"Tick Delta", "-10 - -20"}})},
          {"FULL SYNC without after background",
           with({{"Full Sync Server Counter Per Battle", "1"},
                 {"Full Sync Client Counter Per Battle", "0"},
                 {"Tick Delta", "-10 - -20"}})},
          {"FULL SYNC Server without after background",
           with({{"Full Sync Server Counter Per Battle", "1"}, {"Tick Delta", "-10 - -20"}})}},
         {}},
    };
}

// Covers purchases, planned gem spending and goods bought. The rows for planned gems expect no
// attribution name, while those for units, eggs, gold and cycle items bought expect the event's
// own name to be tracked. Adding to the cart sends nothing to either.
std::vector<EventTableCase> economyCases()
{
    using Q = kv::RecordingAnalyticsQuery;
    // What a purchase event reports when no product or reason has been noted. The rows using it
    // rely on the reset in prepare, since a product remembered from an earlier call would show up
    // here.
    const kv::AnalyticsDictionary unknown{{"Reason", "Unknown"}, {"Product", "Unknown"}};
    // Amounts are reported in steps of ten with the lower end included: 47 gives "40 - 50", 10
    // gives "10 - 20" and 120 gives "120 - 130". Signedness differs by field and is fixed by these
    // rows: an egg ID or gem cost of -1 becomes "4294967295", while a cycle item's ID of -1 and
    // base level of -8 keep their sign. Rarity picks the name of a unit event, with 2 giving
    // Mythical and 0 giving Primal; rarity 4 has no event, so nothing is sent or tracked.
    // Validation code 2 has a text after the number and code 7 has none.
    return {
        {"purchase failed before any product", {}, [] { Analytics::logPurchaseFailed(); }, {{"Purchase Failed", unknown}}, {}},
        {"purchase cancelled", {}, [] { Analytics::logPurchaseCancelled(); }, {{"Purchase Cancelled", unknown}}, {}},
        {"validation code 7",
         {},
         [] { Analytics::logPurchaseValidationFailed(Analytics::purchaseValidationMessage(7).c_str()); },
         {{"Purchase Validation Failed: Error Code 7", unknown}},
         {}},
        {"validation code 2",
         {},
         [] { Analytics::logPurchaseValidationFailed(Analytics::purchaseValidationMessage(2).c_str()); },
         {{"Purchase Validation Failed: Error Code 2 - Invalid Receipt", unknown}},
         {}},
        {"add to cart", {}, [] { Analytics::logAddToCart("Gems planned to buy (Resource Bar)"); }, {}, {}},
        {"egg rush",
         {},
         [] { Analytics::logGemsPlannedEggRush(47, -1, 2); },
         {{"Gems planned to buy (Egg Rush)", {{"Gems Amount", "40 - 50"}, {"Egg ID", "4294967295"}, {"Level", "2"}}}},
         {}},
        {"egg buy",
         {},
         [] { Analytics::logGemsPlannedEggBuy(5, 3, 1); },
         {{"Gems planned to buy (Egg Buy)", {{"Gems Amount", "0 - 10"}, {"Egg ID", "3"}, {"Level", "1"}}}},
         {}},
        {"card buy",
         {},
         [] { Analytics::logGemsPlannedCardBuy(120, 17, 4); },
         {{"Gems planned to buy (Card Buy)", {{"Gems Amount", "120 - 130"}, {"Unit ID", "17"}, {"Base Level", "4"}}}},
         {}},
        {"card upgrade",
         {},
         [] { Analytics::logGemsPlannedCardUpgrade(47, 3, 2); },
         {{"Gems planned to buy (Card Upgrade)", {{"Gems Amount", "40 - 50"}, {"Unit ID", "3"}, {"Base Level", "2"}}}},
         {}},
        {"gold buy",
         {},
         [] { Analytics::logGemsPlannedGoldBuy(60); },
         {{"Gems planned to buy (Gold Buy)", {{"Gems Amount", "60 - 70"}}}},
         {}},
        {"challenge tries",
         {},
         [] { Analytics::logGemsPlannedChallengeTries(10); },
         {{"Gems planned to buy (PVP Challenge Tries)", {{"Gems Amount", "10 - 20"}}}},
         {}},
        {"shop cycle item",
         {},
         [] { Analytics::logGemsPlannedShopCycleItem(10); },
         {{"Gems planned to buy (Shop Cycle Item)", {{"Gems Amount", "10 - 20"}}}},
         {}},
        {"gems planned", {}, [] { Analytics::logGemsPlanned(1); }, {{"Gems planned to buy", {{"Gems Amount", "0 - 10"}}}}, {}},
        {"shop visited", {}, [] { Analytics::logShopVisited(); }, {{"Shop Visited", {}}}, {"Shop Visited"}},
        {"mythical unit",
         [](Q& q) { q.rarities = {{17, 2}}; },
         [] { Analytics::logUnitBought(17, 4, 2000, -1); },
         {{"Mythical Unit bought",
           {{"Unit ID", "17"}, {"Base Level", "4"}, {"CostGold", "2000"}, {"CostGems", "4294967295"}}}},
         {"Mythical Unit bought"}},
        {"primal unit",
         [](Q& q) { q.rarities = {{1, 0}}; },
         [] { Analytics::logUnitBought(1, 0, 10, 0); },
         {{"Primal Unit bought", {{"Unit ID", "1"}, {"Base Level", "0"}, {"CostGold", "10"}, {"CostGems", "0"}}}},
         {"Primal Unit bought"}},
        {"unit of rarity 4",
         [](Q& q) { q.rarities = {{9, 4}}; },
         [] { Analytics::logUnitBought(9, 0, 10, 0); },
         {},
         {}},
        {"cycle item shown",
         {},
         [] { Analytics::logShopCycleItemShown(1, 2, 3, 4, 5, 6, 7, -8); },
         {{"Shop Cycle Item Refresh and Show",
           {{"ID", "1"}, {"Amount", "2"}, {"Currency", "3"}, {"CostGold", "4"}, {"CostGems", "5"}, {"Chest ID", "6"},
            {"Unit ID", "7"}, {"Unit Base Level", "-8"}}}},
         {"Shop Cycle Item Refresh and Show"}},
        {"cycle item bought",
         {},
         [] { Analytics::logShopCycleItemBought(-1, 2, 3, 4, 5, 6, 7, 8); },
         {{"Shop Cycle Item bought",
           {{"ID", "-1"}, {"Amount", "2"}, {"Currency", "3"}, {"CostGold", "4"}, {"CostGems", "5"}, {"Chest ID", "6"},
            {"Unit ID", "7"}, {"Unit Base Level", "8"}}}},
         {"Shop Cycle Item bought"}},
        {"gold bought", {}, [] { Analytics::logGoldBought(2); }, {{"Gold bought", {{"Pack ID", "2"}}}}, {"Gold bought"}},
        {"egg bought",
         {},
         [] { Analytics::logEggBought(3, 4); },
         {{"Egg bought", {{"Egg ID", "3"}, {"Level", "4"}}}},
         {"Egg bought"}},
        {"egg rushed",
         {},
         [] { Analytics::logEggRushed(3, 4, true); },
         {{"Egg rushed", {{"Egg ID", "3"}, {"Level", "4"}, {"OpenImmediately", "Yes"}}}},
         {"Egg rushed"}},
        {"gold for a cycle item",
         {},
         [] { Analytics::logGoldConvertedShopCycleItem(47, 9); },
         {{"Gold converted from Gems (Shop Cycle Item)", {{"Gold Amount", "40 - 50"}, {"Cycle Item ID", "9"}}}},
         {"Gold converted from Gems (Shop Cycle Item)"}},
        {"gold for an upgrade",
         {},
         [] { Analytics::logGoldConvertedCardUpgrade(-15, 3, 2); },
         {{"Gold converted from Gems (Card Upgrade)",
           {{"Gold Amount", "-10 - -20"}, {"Unit ID", "3"}, {"Base Level", "2"}}}},
         {"Gold converted from Gems (Card Upgrade)"}},
    };
}

// Covers matchmaking, level pairings and battle results. A match or result sends a general event,
// then narrower ones with the trophies range or the outcome in the name, and for the early battles
// a numbered one. The numbered and trophies events are not tracked for attribution; "Match found",
// "Battle Result" and the outcome event are.
std::vector<EventTableCase> battleCases()
{
    using Q = kv::RecordingAnalyticsQuery;
    // The number in "after tutorial" names is the battle count less 2: count 3 gives 1st, 4 gives
    // 2nd and 12 gives 10th, while 2 and 13 fall outside and send no such event. Levels are passed
    // counting from zero and reported one higher, so 4 and 30 become "5-31" with a difference of
    // -26. The lower of the two picks the band: "13-10" lands in "<= 10", and "21-26" in "> 20".
    // Battle length is in ticks at 60 a second: 10800 is 180 seconds and no sudden death, 10801 is
    // sudden death in the same "180-190" range.
    return {
        {"matchmake started",
         {},
         [] { Analytics::logMatchmakeStarted("1v1", 2.9f, 0.5f); },
         {{"Matchmake started",
           {{"Estimated time", "2-4"}, {"Fake estimated time", "0-2"}, {"Deck Trophies", "300-399"},
            {"Total Trophies", "300-399"}, {"Player Level", "7"}, {"GameMode", "1v1"}}},
          {"Matchmake started (Deck trophies 300-399)",
           {{"Estimated time", "2-4"}, {"Fake estimated time", "0-2"}, {"Player Level", "7"}}}},
         {}},
        {"first match found after the tutorial",
         [](Q& q) { q.battleCount = 3; },
         [] { Analytics::logMatchFound("Team", 12.7f); },
         {{"Match found",
           {{"Waited time", "10-15"}, {"Time since login", "1000-1010"}, {"Deck Trophies", "300-399"},
            {"Total Trophies", "300-399"}, {"Player Level", "7"}, {"GameMode", "Team"}}},
          {"Match found (Deck trophies 300-399)",
           {{"Waited time", "10-15"}, {"Time since login", "1000-1010"}, {"Player Level", "7"}}},
          {"1st Match found after tutorial",
           {{"Waited time", "10-15"}, {"Time since login", "1000-1010"}, {"Player Level", "7"}, {"GameMode", "Team"}}}},
         {"Match found"}},
        {"tenth match found after the tutorial",
         [](Q& q) { q.battleCount = 12; },
         [] { Analytics::logMatchFound("1v1", 0.0f); },
         {{"Match found",
           {{"Waited time", "0-2"}, {"Time since login", "1000-1010"}, {"Deck Trophies", "300-399"},
            {"Total Trophies", "300-399"}, {"Player Level", "7"}, {"GameMode", "1v1"}}},
          {"Match found (Deck trophies 300-399)",
           {{"Waited time", "0-2"}, {"Time since login", "1000-1010"}, {"Player Level", "7"}}},
          {"10th Match found after tutorial",
           {{"Waited time", "0-2"}, {"Time since login", "1000-1010"}, {"Player Level", "7"}, {"GameMode", "1v1"}}}},
         {"Match found"}},
        {"match found without a home",
         [](Q& q) { q.home = false; },
         [] { Analytics::logMatchFound("1v1", 2.0f); },
         {{"Match found",
           {{"Waited time", "2-4"}, {"Time since login", "1000-1010"}, {"Deck Trophies", "-1"},
            {"Total Trophies", "-1"}, {"Player Level", "-1"}, {"GameMode", "1v1"}}},
          {"Match found (Deck trophies -1)", {{"Waited time", "2-4"}, {"Time since login", "1000-1010"}, {"Player Level", "-1"}}}},
         {"Match found"}},
        {"matchmake cancelled",
         {},
         [] { Analytics::logMatchmakeCancelled("TeamLadder", 61.5f, 30.0f); },
         {{"Matchmake cancelled",
           {{"Waited time", "60-70"}, {"Estimated time", "30-35"}, {"Deck Trophies", "300-399"},
            {"Total Trophies", "300-399"}, {"Player Level", "7"}, {"GameMode", "TeamLadder"}}},
          {"Matchmake cancelled (Deck trophies 300-399)",
           {{"Waited time", "60-70"}, {"Estimated time", "30-35"}, {"Player Level", "7"},
            {"Total Trophies", "300-399"}}}},
         {}},
        {"levels 4 and 30",
         {},
         [] { Analytics::logBattlePlayerLevels(4, 30); },
         {{"Battle Player Levels", {{"Player Levels", "5-31"}, {"Player Level Diff", "-26"}}},
          {"Battle Player Levels <= 5", {{"Player Levels", "5-31"}, {"Player Level Diff", "-26"}}}},
         {}},
        {"levels 12 and 9",
         {},
         [] { Analytics::logBattlePlayerLevels(12, 9); },
         {{"Battle Player Levels", {{"Player Levels", "13-10"}, {"Player Level Diff", "3"}}},
          {"Battle Player Levels <= 10", {{"Player Levels", "13-10"}, {"Player Level Diff", "3"}}}},
         {}},
        {"levels 16 and 19",
         {},
         [] { Analytics::logBattlePlayerLevels(16, 19); },
         {{"Battle Player Levels", {{"Player Levels", "17-20"}, {"Player Level Diff", "-3"}}},
          {"Battle Player Levels <= 20", {{"Player Levels", "17-20"}, {"Player Level Diff", "-3"}}}},
         {}},
        {"levels 20 and 25",
         {},
         [] { Analytics::logBattlePlayerLevels(20, 25); },
         {{"Battle Player Levels", {{"Player Levels", "21-26"}, {"Player Level Diff", "-5"}}},
          {"Battle Player Levels > 20", {{"Player Levels", "21-26"}, {"Player Level Diff", "-5"}}}},
         {}},
        {"training",
         {},
         [] { Analytics::logTrainingBattleStarted(); },
         {{"Training Fraxle Started", {{"Player Level", "7"}, {"Total Trophies", "300-399"}}}},
         {}},
        {"tutorial battle won",
         {},
         [] { Analytics::logTutorialBattleResult("TUTORIAL_BATTLE_FIRST", 3700, 1); },
         {{"TUTORIAL_BATTLE_FIRST", {{"Won", "Yes"}, {"Match End Time", "60-70"}, {"Lag Icons", "0"}}}},
         {}},
        {"won in sudden death, no series at battle 13",
         [](Q& q) { q.battleCount = 13; },
         [] { Analytics::logBattleResult(3, 1, 10801); },
         {{"Battle Result",
           {{"Score", "3-1"}, {"Player Level", "7"}, {"Match End Time", "180-190"}, {"Sudden death", "Yes"},
            {"Full Syncs Server", "0"}, {"Full Syncs Client", "0"}, {"Lag Icons", "0"}}},
          {"Battle Result Won", {{"Score", "3-1"}, {"Player Level", "7"}}}},
         {"Battle Result", "Battle Result Won"}},
        {"second draw after the tutorial",
         [](Q& q) { q.battleCount = 4; },
         [] { Analytics::logBattleResult(2, 2, 10800); },
         {{"Battle Result",
           {{"Score", "2-2"}, {"Player Level", "7"}, {"Match End Time", "180-190"}, {"Sudden death", "No"},
            {"Full Syncs Server", "0"}, {"Full Syncs Client", "0"}, {"Lag Icons", "0"}}},
          {"Battle Result Draw", {{"Score", "2-2"}, {"Player Level", "7"}}},
          {"2nd Battle Result after tutorial",
           {{"Result", "Draw"}, {"Score", "2-2"}, {"Player Level", "7"}, {"Match End Time", "180-190"},
            {"Sudden death", "No"}, {"Full Syncs Server", "0"}, {"Full Syncs Client", "0"}, {"Lag Icons", "0"}}}},
         {"Battle Result", "Battle Result Draw"}},
        {"lost",
         [](Q& q) { q.battleCount = 2; },
         [] { Analytics::logBattleResult(0, 1, 600); },
         {{"Battle Result",
           {{"Score", "0-1"}, {"Player Level", "7"}, {"Match End Time", "10-15"}, {"Sudden death", "No"},
            {"Full Syncs Server", "0"}, {"Full Syncs Client", "0"}, {"Lag Icons", "0"}}},
          {"Battle Result Lost", {{"Score", "0-1"}, {"Player Level", "7"}}}},
         {"Battle Result", "Battle Result Lost"}},
    };
}

// Covers disconnects and connection timing. The disconnect events take their tutorial variant from
// the query, not from an argument. A lost connection sends two events, and in the tutorial the
// first changes its name and drops the "Login screen" pair while the second keeps both.
std::vector<EventTableCase> disconnectCases()
{
    using Q = kv::RecordingAnalyticsQuery;
    // The two pairs that close a connection report. Several disconnect events consist of nothing
    // else, so they use this directly; events with a leading pair spell the sequence out to keep
    // that pair in front.
    const kv::AnalyticsDictionary where{{"Connection", kWifi}, {"Country", kUs}};
    // A plain lambda shared by several rows; each row's std::function stores its own copy, so it
    // may go out of scope when the function returns.
    auto tutorial = [](Q& q) { q.tutorialComplete = false; };
    // The thresholds are strict: a ping of 500 sends nothing, and 501 sends "Ping > 500" with the
    // range "500-599". Just one threshold event is expected per call, the highest one passed, so
    // 2001 gives "Ping > 2000" without the lower ones. A sample reports both durations first and
    // then its warnings, which is why 1001 and 38001 give four events and 500 and 6000 give two.
    // Ping ranges widen as they rise, from "500-599" to "1000-1499" and "2000-2999", while the
    // keep-alive ranges here are 1000 wide.
    return {
        {"menu out of sync", {}, [] { Analytics::logMenuOutOfSyncDisconnect(); }, {{"Menu Out Of Sync Disconnect", where}}, {}},
        {"menu out of sync in the tutorial",
         tutorial,
         [] { Analytics::logMenuOutOfSyncDisconnect(); },
         {{"Menu Out Of Sync Disconnect in Tutorial", where}},
         {}},
        {"lag disconnect", {}, [] { Analytics::logLagDisconnect(); }, {{"Lag Disconnect", where}}, {}},
        {"lag disconnect in the tutorial",
         tutorial,
         [] { Analytics::logLagDisconnect(); },
         {{"Lag Disconnect in Tutorial", where}},
         {}},
        {"force cancel",
         {},
         [] { Analytics::logMatchmakeForceCancelDisconnect(); },
         {{"Matchmake Force Cancel Disconnect", where}},
         {}},
        {"account switched", {}, [] { Analytics::logAccountSwitchedDisconnect(); }, {{"Account Switched Disconnect", where}}, {}},
        {"wipe progress", {}, [] { Analytics::logWipeProgressDisconnect(); }, {{"Wipe Progress Disconnect", where}}, {}},
        {"another device",
         {},
         [] { Analytics::logLoginFromAnotherDeviceDisconnect(); },
         {{"Login from Another Device Disconnect", where}},
         {}},
        {"lost connection on the login screen",
         {},
         [] { Analytics::logLostConnection(1); },
         {{"Lost Connection", {{"Login screen", "Yes"}, {"Connection", kWifi}, {"Country", kUs}}},
          {"Lost Connection Unknown Reason", {{"Login screen", "Yes"}, {"Connection", kWifi}, {"Country", kUs}}}},
         {}},
        {"lost connection in the tutorial",
         tutorial,
         [] { Analytics::logLostConnection(0); },
         {{"Lost Connection In Tutorial", where},
          {"Lost Connection Unknown Reason", {{"Login screen", "No"}, {"Connection", kWifi}, {"Country", kUs}}}},
         {}},
        {"quiet sample",
         {},
         [] { Analytics::logConnectionSample(500, 6000); },
         {{"Ping", {{"Duration", "500-599"}, {"Connection", kWifi}, {"Country", kUs}}},
          {"Keep Alive", {{"Duration", "6000-6999"}, {"Connection", kWifi}, {"Country", kUs}}}},
         {}},
        {"bad sample",
         {},
         [] { Analytics::logConnectionSample(1001, 38001); },
         {{"Ping", {{"Duration", "1000-1499"}, {"Connection", kWifi}, {"Country", kUs}}},
          {"Keep Alive", {{"Duration", "38000-38999"}, {"Connection", kWifi}, {"Country", kUs}}},
          {"Ping > 1000", {{"Duration", "1000-1499"}, {"Connection", kWifi}, {"Country", kUs}}},
          {"Keep Alive > 38000", {{"Duration", "38000-38999"}, {"Connection", kWifi}, {"Country", kUs}}}},
         {}},
        {"ping 500", {}, [] { Analytics::logPingThreshold(500); }, {}, {}},
        {"ping 501",
         {},
         [] { Analytics::logPingThreshold(501); },
         {{"Ping > 500", {{"Duration", "500-599"}, {"Connection", kWifi}, {"Country", kUs}}}},
         {}},
        {"ping 2001",
         {},
         [] { Analytics::logPingThreshold(2001); },
         {{"Ping > 2000", {{"Duration", "2000-2999"}, {"Connection", kWifi}, {"Country", kUs}}}},
         {}},
        {"keep alive 6000", {}, [] { Analytics::logKeepAliveThreshold(6000); }, {}, {}},
        {"keep alive 6001",
         {},
         [] { Analytics::logKeepAliveThreshold(6001); },
         {{"Keep Alive > 6000", {{"Duration", "6000-6999"}, {"Connection", kWifi}, {"Country", kUs}}}},
         {}},
        {"keep alive 20001",
         {},
         [] { Analytics::logKeepAliveThreshold(20001); },
         {{"Keep Alive > 20000", {{"Duration", "20000-20999"}, {"Connection", kWifi}, {"Country", kUs}}}},
         {}},
        {"keep alive 30001",
         {},
         [] { Analytics::logKeepAliveThreshold(30001); },
         {{"Keep Alive > 30000", {{"Duration", "30000-30999"}, {"Connection", kWifi}, {"Country", kUs}}}},
         {}},
        {"keep alive 10001",
         {},
         [] { Analytics::logKeepAliveThreshold(10001); },
         {{"Keep Alive > 10000", {{"Duration", "10000-10999"}, {"Connection", kWifi}, {"Country", kUs}}}},
         {}},
    };
}

// Covers clans, emojis, trials, special offers and the screens a player opens. Most of the events
// are a single name with its arguments as text, so these rows mainly guard the spelling of names
// and keys and which of them are also tracked for attribution.
std::vector<EventTableCase> socialCases()
{
    // Some arguments are changed on the way. Trial difficulty is reported as the last argument
    // plus 2, so 1 gives 3, -2 gives 0 and 0 gives 2, and a kind with no name, such as 7, still
    // sends "Trial NOT SET". The data size is in bytes and rounds up to whole kilobytes: 10241 is
    // one byte over 10 * 1024, counts as 11 and lands in "11-50". Land -1 sends and tracks
    // nothing. An offer's source is 1 for the popup and 0 for the shop. The four next-day values
    // are also joined into one text with "- " between them, so -1 reads as "2- -1- 5- 2".
    return {
        {"facebook", {}, [] { Analytics::logFacebookConnected("Options"); }, {{"Facebook connected", {{"From", "Options"}}}}, {"Facebook connected"}},
        {"news", {}, [] { Analytics::logNewsOpened("Automatic"); }, {{"News opened", {{"Opener", "Automatic"}}}}, {}},
        {"social button",
         {},
         [] { Analytics::logSocialMediaButton("Discord", "News"); },
         {{"Social Media Button Pressed", {{"Name", "Discord"}, {"From", "News"}}}},
         {}},
        {"already bound",
         {},
         [] { Analytics::logAccountAlreadyBound("Yes", "BindAccount", "Google"); },
         {{"Account Already Bound", {{"Answer", "Yes"}, {"Type", "BindAccount"}, {"Platform", "Google"}}}},
         {}},
        {"friendly", {}, [] { Analytics::logFriendlyDirectAction("Sent"); }, {{"Friendly Fraxle Direct", {{"Action", "Sent"}}}}, {}},
        {"reminder", {}, [] { Analytics::logReminderAction("DiscordJoin"); }, {{"Reminder", {{"Action", "DiscordJoin"}}}}, {}},
        {"leaderboard", {}, [] { Analytics::logLeaderboardOpened("ClanLocal"); }, {{"Leaderboard opened", {{"Type", "ClanLocal"}}}}, {}},
        {"create clan", {}, [] { Analytics::logCreateClan(); }, {{"Create Clan", {{"Total Trophies", "300-399"}}}}, {"Create Clan"}},
        {"join clan", {}, [] { Analytics::logJoinClan(); }, {{"Join Clan", {{"Total Trophies", "300-399"}}}}, {"Join Clan"}},
        {"kick", {}, [] { Analytics::logKickClanMember(150); }, {{"Kick Clan Member", {{"Total Trophies", "101-199"}}}}, {}},
        {"chest available", {}, [] { Analytics::logClanChestAvailable(2); }, {{"Clan Chest Available", {{"Level", "2"}}}}, {}},
        {"chest inactive", {}, [] { Analytics::logClanChestInactive(); }, {{"Clan Chest InActive", {}}}, {}},
        {"chest active", {}, [] { Analytics::logClanChestActive(3); }, {{"Clan Chest Active", {{"Level", "3"}}}}, {}},
        {"chest completed", {}, [] { Analytics::logClanChestCompleted(4); }, {{"Clan Chest Completed", {{"Level", "4"}}}}, {}},
        {"chest claimed", {}, [] { Analytics::logClanChestClaimed(5); }, {{"Clan Chest Claimed", {{"Level", "5"}}}}, {}},
        {"scroll", {}, [] { Analytics::logScrollUnlocked(6); }, {{"Scroll Unlocked", {{"Scroll ID", "6"}}}}, {}},
        {"emoji image",
         {},
         [] { Analytics::logEmojiImageUsed(3); },
         {{"Emoji Image Used", {{"Emoji ID", "3"}, {"Player Level", "7"}}}},
         {}},
        {"emoji text",
         {},
         [] { Analytics::logEmojiTextUsed(-2); },
         {{"Emoji Text Used", {{"Emoji Text ID", "-2"}, {"Player Level", "7"}}}},
         {}},
        {"emojis muted", {}, [] { Analytics::logEmojisMuted(); }, {{"Emojis Muted", {{"Player Level", "7"}}}}, {}},
        {"vidlark", {}, [] { Analytics::logVidlarkOpened(); }, {{"Vidlark opened", {}}}, {"Vidlark opened"}},
        {"battle log", {}, [] { Analytics::logBattleLogOpened(); }, {{"BatteLog opened", {}}}, {"BatteLog opened"}},
        {"data received",
         {},
         [] { Analytics::logDataReceivedOnMainEnter(10241); },
         {{"Data Received on State Main Enter", {{"kb", "11-50"}}}},
         {}},
        {"land 4", {}, [] { Analytics::logReachedLand(4); }, {{"Reached Land", {{"Land", "4"}}}}, {"Reached Land 4"}},
        {"land -1", {}, [] { Analytics::logReachedLand(-1); }, {}, {}},
        {"trial completed",
         {},
         [] { Analytics::logTrialEvent(3, 17, 1); },
         {{"Trial Completed", {{"Data", "ID: 17 Difficulty: 3"}}}},
         {"Trial Completed"}},
        {"trial started",
         {},
         [] { Analytics::logTrialEvent(0, 2, -2); },
         {{"Trial Started", {{"Data", "ID: 2 Difficulty: 0"}}}},
         {"Trial Started"}},
        {"trial quit", {}, [] { Analytics::logTrialEvent(1, 2, 0); }, {{"Trial Quit", {{"Data", "ID: 2 Difficulty: 2"}}}}, {"Trial Quit"}},
        {"trial failed", {}, [] { Analytics::logTrialEvent(2, 2, 0); }, {{"Trial Failed", {{"Data", "ID: 2 Difficulty: 2"}}}}, {"Trial Failed"}},
        {"trial finished", {}, [] { Analytics::logTrialEvent(4, 2, 0); }, {{"Trial Finished", {{"Data", "ID: 2 Difficulty: 2"}}}}, {"Trial Finished"}},
        {"trial kind 7", {}, [] { Analytics::logTrialEvent(7, 2, 0); }, {{"Trial NOT SET", {{"Data", "ID: 2 Difficulty: 2"}}}}, {"Trial NOT SET"}},
        {"challenge try", {}, [] { Analytics::logChallengeTryBought(-1); }, {{"PVP Challenge Try Bought", {{"GemCost", "-1"}}}}, {}},
        {"challenge matchmaking",
         {},
         [] { Analytics::logChallengeEnteredMatchmaking(40); },
         {{"PVP Challenge Entered Matchmaking", {{"EventID", "40"}}}},
         {}},
        {"offer available", {}, [] { Analytics::logSpecialOfferAvailable(12); }, {{"Special Offer Available", {{"ShopId", "12"}}}}, {}},
        {"offer in the popup",
         {},
         [] { Analytics::logSpecialOfferShown(12, 1); },
         {{"Special Offer Shown", {{"ShopId", "12"}, {"Source", "PopUp"}}}},
         {}},
        {"chest offer in the shop",
         {},
         [] { Analytics::logSpecialOfferShownUnitChest(12, 30, 0); },
         {{"Special Offer Shown Unit Chest", {{"ShopId", "12"}, {"SpellId", "30"}, {"Source", "Shop"}}}},
         {}},
        {"offer days",
         {},
         [] { Analytics::logSpecialOfferDaysNext(2, -1, 5, 2); },
         {{"Special Offer Days Next",
           {{"NextCombined", "2- -1- 5- 2"}, {"Next", "2"}, {"NextStarterPack", "-1"}, {"NextChest", "5"}, {"NextPack", "2"}}}},
         {}},
    };
}

// Pairs a group of rows with a label, so that a failure can be traced to its function from the
// message.
struct EventFamily {
    const char* name;
    // A pointer to the function rather than a finished vector, so the rows are built when a test
    // asks for them and not during static initialisation.
    std::vector<EventTableCase> (*cases)();
};

// Both tests loop over this table and nothing else, so a new family function needs an entry here
// or its rows won't run.
const EventFamily kEventFamilies[] = {
    {"life-cycle", &lifecycleCases}, {"lag", &lagCases},           {"economy", &economyCases},
    {"battles", &battleCases},       {"disconnects", &disconnectCases}, {"social", &socialCases},
};

// Adds a per-row reset to the recording fixture. GoogleTest builds a new fixture for each TEST_F,
// but these tests run many rows inside one, so that alone wouldn't keep rows apart.
class AnalyticsEventTable : public kvtest::AnalyticsRecordingTest {
protected:
    // Brings the process-wide state, the sink and the query to the same starting point before a
    // row. The order matters: the fresh query has to precede the defaults written into it, and the
    // row's setup has to come last so that its values win.
    void prepare(const EventTableCase& c)
    {
        // Counters and remembered values outlive a call. Without this, the second full sync row
        // would see the client counter left at 1 by the first and fail its expected 0.
        kv::Analytics::resetState();
        // Drops the previous row's records, which would otherwise be compared again together with
        // the new ones.
        sink.clear();
        // A whole new object undoes whatever the last setup changed, such as an unfinished
        // tutorial or a missing home, without having to list the fields.
        query = kv::RecordingAnalyticsQuery();
        // Gives the clock a fixed value, so time ranges don't depend on when the test runs. Read
        // as milliseconds it is 1000 seconds, which is the "1000-1010" expected as time since
        // login.
        query.now = 1000000;
        // The value that the rows expect to see reported as WIFI; the row without internet
        // overrides it with 0.
        query.connection = 5;
        // Has to follow the new query and come before the setup: the row without a home sets home
        // to false and expects -1 for trophies and level.
        giveHome();
        // Rows written with {} hold an empty std::function, and calling one would throw
        // std::bad_function_call.
        if (c.setup) {
            c.setup(query);
        }
    }
};

// Runs each row with the default query and checks three things: the custom events in full, the
// names given to attribution, and the number of breadcrumbs. The checks are EXPECT rather than
// ASSERT, so a failing row is reported with its family and label and the rows after it still run.
TEST_F(AnalyticsEventTable, EveryBuilderSendsItsEventsInOrder)
{
    for (const EventFamily& family : kEventFamilies) {
        // The vector returned by cases() is a temporary, but the range-based for keeps it alive
        // for the whole loop, so the reference to a row stays valid. Calling cases().front() and
        // keeping that reference would not be.
        for (const EventTableCase& c : family.cases()) {
            prepare(c);
            c.call();
            // Checked through vector equality, so a missing, extra or swapped event fails as
            // surely as a wrong attribute.
            EXPECT_EQ(sink.customEvents(), c.events) << family.name << ": " << c.label;
            // Compares names alone. It is a separate check because attribution gets its own subset
            // of events, sometimes with a name of its own.
            EXPECT_EQ(sink.texts(AnalyticsService::Attribution, "event", "name"), c.tracked)
                << family.name << ": " << c.label;
            // One breadcrumb per custom event, and one per assertion.
            const size_t asserts = sink.records(AnalyticsService::CrashReporter, "error").size();
            // Rows don't list assertions, so their number is read back from the sink and added.
            // The "bad sample" row, for instance, needs 4 breadcrumbs for its 4 events, plus one
            // for each error recorded during the call.
            EXPECT_EQ(sink.records(AnalyticsService::CrashReporter, "breadcrumb").size(), c.events.size() + asserts)
                << family.name << ": " << c.label;
        }
    }
}

// Repeats the rows with the gate closed. The same expected lists serve again, but the events are
// now used for their number alone: the first client must get no custom event, while attribution
// and the crash reporter's breadcrumbs must be just as with the gate open.
TEST_F(AnalyticsEventTable, ClosedGateKeepsEveryEventFromTheFirstClientOnly)
{
    for (const EventFamily& family : kEventFamilies) {
        for (const EventTableCase& c : family.cases()) {
            prepare(c);
            // Set after prepare, because prepare replaces the query and would wipe it. Coming
            // after the row's own setup, it also can't be overridden by a row.
            query.environment = true;
            query.environmentCode = 1; // a store build on the integration server
            c.call();
            // An empty result is expected even for rows with several events, which shows that the
            // gate holds for each event a builder sends and not just for the first.
            EXPECT_TRUE(sink.records(AnalyticsService::FirstClient, "custom_event").empty()) << c.label;
            // The same list as with the gate open, so a gate placed too early in the builder,
            // ahead of attribution, would fail here.
            EXPECT_EQ(sink.texts(AnalyticsService::Attribution, "event", "name"), c.tracked) << c.label;
            const size_t asserts = sink.records(AnalyticsService::CrashReporter, "error").size();
            // Breadcrumbs are still counted against the events the row lists, although none of
            // those reached the first client. The trail must therefore be left whether or not the
            // gate lets an event through.
            EXPECT_EQ(sink.records(AnalyticsService::CrashReporter, "breadcrumb").size(), c.events.size() + asserts)
                << family.name << ": " << c.label;
            // Goes through the raw records of all services, since the check on custom events above
            // would miss a record of another kind sent to the first client. The one kind let
            // through with the gate closed is "content_view".
            for (const auto& entry : sink.entries) {
                // Building a std::string makes this a comparison of text; two plain character
                // pointers would be compared by address. Checking entry by entry also lets the
                // message name the kind that got through.
                EXPECT_FALSE(entry.record.service == AnalyticsService::FirstClient &&
                             std::string(entry.record.kind) != "content_view")
                    << c.label << ": " << entry.record.kind;
            }
        }
    }
}

} // namespace
