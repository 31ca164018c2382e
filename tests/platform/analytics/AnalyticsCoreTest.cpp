/*
 * Checks what Analytics hands to its sink: which service gets a record, with which fields, in what
 * order, and whether the reporting gate lets it through. Most tests share one pattern: set the
 * recording query to describe the game, call a reporting method, then read the captured entries
 * back by service and kind. Analytics keeps its sink, query and counters in static state, so the
 * tests without the fixture install their own objects and take them out again. The last two cover
 * that wiring itself.
 */
#include "platform/analytics/Analytics.h"
#include "support/RecordingAnalyticsSink.h"

#include <gtest/gtest.h>

namespace {

using kv::Analytics;
using kv::AnalyticsDictionary;
using kv::AnalyticsService;
using kvtest::SentAnalyticsEvent;

class AnalyticsCore : public kvtest::AnalyticsRecordingTest {};

TEST(AnalyticsAttributes, ListAndDictionaryFollowThePairRules)
{
    struct DictionaryCase {
        std::initializer_list<std::string_view> texts;
        AnalyticsDictionary expected;
    };
    // The expected results agree with one rule: cut the list at the marker, then drop everything
    // if the number of texts left is odd. In the last case "a", "1", "b" remain, which is three
    // texts, so even the complete pair "a" is lost. An empty half is different, as it costs just
    // its own pair.
    const DictionaryCase cases[] = {
        // 8 texts: 4 pairs in the order given.
        {{"a", "1", "b", "2", "c", "3", "d", "4"}, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
        // 9 texts: the whole report loses its attributes.
        {{"a", "1", "b", "2", "c", "3", "d", "4", "e"}, {}},
        {{}, {}},
        {{"a"}, {}},
        // Empty halves are skipped, the other pairs stay.
        {{"Reason", "", "Product", "X", "", "v"}, {{"Product", "X"}}},
        // A repeated name keeps its first place and takes the last value.
        {{"a", "1", "b", "2", "a", "3"}, {{"a", "3"}, {"b", "2"}}},
        // The marker ends the list wherever it stands.
        {{"a", "1", "attr_end", "b", "2"}, {{"a", "1"}}},
        {{"a", "1", "b", "attr_end", "2"}, {}},
    };
    for (const DictionaryCase& c : cases) {
        // Goes through both steps, since reports are passed the list and the dictionary is what
        // ends up in a record.
        const Analytics::AttributeList list = Analytics::makeAttributeList(c.texts);
        EXPECT_EQ(Analytics::makeAttributeDictionary(list), c.expected) << "list of " << c.texts.size();
    }
}

TEST_F(AnalyticsCore, GateFollowsTheBuildAndEnvironmentMatrix)
{
    struct GateCase {
        const char* bundle;
        bool hasEnvironment;
        int32_t code;
        bool open;
    };
    // This copy has to stay alive for the whole test, because the three pointers below point into
    // its strings.
    const kv::AnalyticsSettings defaults;
    const char* store = defaults.bundleId.c_str();
    const char* test = defaults.inHouseTestBundleId.c_str();
    const char* house = defaults.inHouseBundleId.c_str();
    // Without an environment the gate is open for each of the three bundles. With one, the store
    // build needs code 2, the test build code 4, and the in-house build 1, 5, 6 or 7.
    const GateCase cases[] = {
        {store, false, 0, true}, {test, false, 0, true},  {house, false, 0, true}, {store, true, 2, true},
        {store, true, 0, false}, {store, true, 1, false}, {store, true, 4, false}, {test, true, 4, true},
        {test, true, 2, false},  {test, true, 1, false},  {house, true, 1, true},  {house, true, 5, true},
        {house, true, 6, true},  {house, true, 7, true},  {house, true, 2, false}, {house, true, 4, false},
        {house, true, 0, false},
    };
    for (const GateCase& c : cases) {
        // Starts from the current settings and changes just the bundle, so configure keeps the
        // other values as they were.
        kv::AnalyticsSettings settings = Analytics::getSettings();
        settings.bundleId = c.bundle;
        Analytics::configure(settings);
        query.environment = c.hasEnvironment;
        query.environmentCode = c.code;
        EXPECT_EQ(Analytics::isReportingEnabled(), c.open) << c.bundle << " env " << c.hasEnvironment << "/" << c.code;
    }
}

TEST_F(AnalyticsCore, ClosedGateStillSendsBreadcrumbsContentViewsAndKeys)
{
    query.environment = true;
    query.environmentCode = 0; // local server with a store build: closed
    // The custom event is held back by the gate but its breadcrumb is not, which accounts for the
    // first of the three breadcrumbs checked below.
    Analytics::sendCustomEventAndLog("Shop Visited", Analytics::makeAttributeList({"a", "b"}));
    Analytics::sendLogin("Login", true, {});
    Analytics::sendPurchase(true, "1.99", "EUR", "gems", "gems", "gems", {});
    Analytics::logActivateState("Main");
    Analytics::logScreenShown("Shop");
    Analytics::setLaggedProperty("Menu");
    Analytics::trackAttributionEvent("Shop Visited");

    EXPECT_TRUE(sink.customEvents().empty());
    EXPECT_TRUE(sink.records(AnalyticsService::FirstClient, "login").empty());
    EXPECT_TRUE(sink.records(AnalyticsService::FirstClient, "purchase").empty());
    EXPECT_EQ(sink.texts(AnalyticsService::FirstClient, "content_view", "name"),
              (std::vector<std::string>{"State Main", "Screen Shop"}));
    const auto breadcrumbs = sink.texts(AnalyticsService::CrashReporter, "breadcrumb", "line");
    // Login, purchase, the lagged property and the attribution event add no breadcrumb. The count
    // is asserted first because the next lines index into the list.
    ASSERT_EQ(breadcrumbs.size(), 3u);
    // Searches for a part of the line, as more text stands before the " $ " separator.
    EXPECT_NE(breadcrumbs[0].find(" $ Shop Visited"), std::string::npos) << breadcrumbs[0];
    EXPECT_NE(breadcrumbs[1].find(" $ State Main"), std::string::npos) << breadcrumbs[1];
    EXPECT_NE(breadcrumbs[2].find(" $ Screen Shop"), std::string::npos) << breadcrumbs[2];
    EXPECT_EQ(sink.texts(AnalyticsService::CrashReporter, "key", "key"), (std::vector<std::string>{"State", "Screen"}));
    EXPECT_EQ(sink.texts(AnalyticsService::CrashReporter, "key", "value"),
              (std::vector<std::string>{"State Main", "Screen Shop"}));
    // The user property and the attribution event pass the closed gate too, each exactly once.
    EXPECT_EQ(sink.records(AnalyticsService::SecondClient, "user_property").size(), 1u);
    EXPECT_EQ(sink.records(AnalyticsService::Attribution, "event").size(), 1u);
}

TEST_F(AnalyticsCore, StateReportGoesOutAsViewThenKeyThenBreadcrumb)
{
    Analytics::logActivateState("Card Info: 12");
    // The entries of all services share one list, which is what makes the order between different
    // services visible here.
    ASSERT_EQ(sink.entries.size(), 3u);
    EXPECT_STREQ(sink.entries[0].record.kind, "content_view");
    EXPECT_STREQ(sink.entries[1].record.kind, "key");
    EXPECT_STREQ(sink.entries[2].record.kind, "breadcrumb");
    EXPECT_EQ(sink.entries[0].clock, 1000000u);
}

TEST_F(AnalyticsCore, UserIdsJoinTheHalvesOnlyWhenBothAreSet)
{
    struct UserCase {
        int32_t low, high;
        const char* display;
        const char* id;
    };
    // The id is high * 2^32 + low: 3 * 4294967296 + 1712 = 12884903600. A half of -1 counts as not
    // set and gives the fixed text, while 0 is a valid half, so 0 and 0 give "0". The display text
    // puts the high half first although setUser takes the low one first.
    const UserCase cases[] = {
        {1712, 3, "Ada[3.1712]", "12884903600"},
        {1712, -1, "Ada[-1.1712]", "ID_NOT_SET_BY_SERVER"},
        {-1, 3, "Ada[3.-1]", "ID_NOT_SET_BY_SERVER"},
        {0, 0, "Ada[0.0]", "0"},
        {INT32_MAX, INT32_MAX, "Ada[2147483647.2147483647]", "9223372034707292159"},
    };
    for (const UserCase& c : cases) {
        // Each round starts with an empty sink, so the exact comparisons see just the records of
        // this user.
        sink.clear();
        Analytics::setUser("Ada", c.low, c.high);
        EXPECT_EQ(sink.texts(AnalyticsService::CrashReporter, "user_identifier", "id"),
                  std::vector<std::string>{c.display});
        EXPECT_EQ(sink.texts(AnalyticsService::SecondClient, "user_id", "id"), std::vector<std::string>{c.id});
        EXPECT_EQ(sink.texts(AnalyticsService::Attribution, "customer_user_id", "id"), std::vector<std::string>{c.id});
        EXPECT_EQ(sink.records(AnalyticsService::Attribution, "app_launch").size(), 1u);
    }
    sink.clear();
    // Renaming reports the new display text to the crash reporter alone; the ids at the other
    // services do not depend on the name and are not sent again.
    Analytics::renameUser("Eve", 1712, 3);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].record.service, AnalyticsService::CrashReporter);
    EXPECT_EQ(sink.entries[0].record.text("id"), "Eve[3.1712]");
}

TEST_F(AnalyticsCore, TutorialIssuesRunTheFieldsTogether)
{
    struct IssuesCase {
        int32_t lags, lagDisconnects, outOfSync;
        const char* value;
    };
    // The value is outOfSync * 10000 + lagDisconnects * 1000 + lags, so 12, 0, 1 gives 10012. The
    // fields are not kept apart: 11 disconnects give 11000, the same as one disconnect and one
    // loss of sync. In the last row 3000000000 wraps by 2^32 to -1294967296.
    const IssuesCase cases[] = {
        {3, 1, 0, "1003"},
        {0, 0, 0, "0"},
        {12, 0, 1, "10012"},
        {0, 11, 0, "11000"},
        {0, 0, 300000, "-1294967296"}, // 32-bit wrap, as the property always read
    };
    for (const IssuesCase& c : cases) {
        sink.clear();
        Analytics::setTutorialIssues(c.lags, c.lagDisconnects, c.outOfSync);
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].record.text("name"), "Issues In Tutorial");
        EXPECT_EQ(sink.entries[0].record.text("value"), c.value);
    }
}

TEST_F(AnalyticsCore, AttributionAndSocialPurchasesNeedAllFourTexts)
{
    // An empty text in the first or last place is enough to suppress the report, and so is an
    // empty event name.
    Analytics::trackAttributionEvent("");
    Analytics::trackAttributionPurchase("gems_1", "gems_1", "1.99", "");
    Analytics::logSocialPurchase("gems_1", "gems_1", "1.99", "");
    Analytics::trackAttributionPurchase("", "gems_1", "1.99", "EUR");
    EXPECT_TRUE(sink.entries.empty());

    Analytics::trackAttributionPurchase("gems_1", "gems", "1.99", "EUR");
    Analytics::logSocialPurchase("gems_1", "gems", "1.99", "EUR");
    ASSERT_EQ(sink.entries.size(), 2u);
    // The tracker gets the price as the original text, while the social record below carries it as
    // a number.
    const kv::AnalyticsRecord& tracker = sink.entries[0].record;
    EXPECT_EQ(tracker.service, AnalyticsService::Attribution);
    EXPECT_EQ(tracker.text("content_id"), "gems_1");
    EXPECT_EQ(tracker.text("content_type"), "gems");
    EXPECT_EQ(tracker.text("revenue"), "1.99");
    const kv::AnalyticsRecord& social = sink.entries[1].record;
    EXPECT_EQ(social.service, AnalyticsService::SocialEvents);
    EXPECT_DOUBLE_EQ(std::get<double>(*social.find("amount")), 1.99);
    EXPECT_EQ(social.text("currency"), "EUR");
}

TEST_F(AnalyticsCore, TypedEventsCarryTheirFieldsAndParsePricesWithADecimalPoint)
{
    // The default variant takes no price or item, so the record is filled with price 0.0 and item
    // id "0".
    Analytics::sendAddToCartDefault(Analytics::makeAttributeList({"Reason", "R"}));
    Analytics::sendStartCheckout("4.99", "USD", {});
    Analytics::sendLevelEnd("L", false, Analytics::makeAttributeList({"Duration", "2-4"}));
    const auto cart = sink.records(AnalyticsService::FirstClient, "add_to_cart");
    ASSERT_EQ(cart.size(), 1u);
    // std::get throws if the field holds another type, so these lines check the stored type as
    // well as the value.
    EXPECT_DOUBLE_EQ(std::get<double>(*cart[0]->find("price")), 0.0);
    EXPECT_EQ(cart[0]->text("item_id"), "0");
    EXPECT_EQ(std::get<AnalyticsDictionary>(*cart[0]->find("attributes")), (AnalyticsDictionary{{"Reason", "R"}}));
    const auto checkout = sink.records(AnalyticsService::FirstClient, "start_checkout");
    ASSERT_EQ(checkout.size(), 1u);
    EXPECT_EQ(std::get<int64_t>(*checkout[0]->find("item_count")), 1);
    EXPECT_DOUBLE_EQ(std::get<double>(*checkout[0]->find("price")), 4.99);
    const auto end = sink.records(AnalyticsService::FirstClient, "level_end");
    ASSERT_EQ(end.size(), 1u);
    // No score is passed to sendLevelEnd, and the field is then present with a null value instead
    // of being left out.
    EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(*end[0]->find("score")));
    EXPECT_FALSE(std::get<bool>(*end[0]->find("success")));
    // Typed events leave no breadcrumb.
    EXPECT_TRUE(sink.records(AnalyticsService::CrashReporter, "breadcrumb").empty());
}

TEST_F(AnalyticsCore, AssertionsLeaveABreadcrumbAndANonFatalError)
{
    Analytics::logAssert("Menu Out of Sync");
    const auto lines = sink.texts(AnalyticsService::CrashReporter, "breadcrumb", "line");
    ASSERT_EQ(lines.size(), 1u);
    // The line break in the searched text proves that nothing follows the message on its line.
    EXPECT_NE(lines[0].find(" $ Assert Menu Out of Sync\n"), std::string::npos) << lines[0];
    const auto errors = sink.records(AnalyticsService::CrashReporter, "error");
    ASSERT_EQ(errors.size(), 1u);
    // The message serves twice, as the error domain and as the "Reason" in the user info.
    EXPECT_EQ(errors[0]->text("domain"), "Menu Out of Sync");
    EXPECT_EQ(std::get<int64_t>(*errors[0]->find("code")), 0);
    EXPECT_EQ(std::get<AnalyticsDictionary>(*errors[0]->find("user_info")),
              (AnalyticsDictionary{{"Reason", "Menu Out of Sync"}}));
}

TEST_F(AnalyticsCore, ConnectionTypesNameTheirTexts)
{
    // Codes 0 to 5 have names of their own; 6 and values outside the range, negative ones
    // included, read "Unknown".
    const std::pair<int32_t, const char*> cases[] = {
        {0, "No Internet"}, {1, "GPRS"},    {2, "2G"},      {3, "3G"},       {4, "4G"},
        {5, "WIFI"},        {6, "Unknown"}, {7, "Unknown"}, {-1, "Unknown"},
    };
    for (const auto& [type, text] : cases) {
        query.connection = type;
        EXPECT_EQ(Analytics::getConnectionName(), text) << type;
    }
}

TEST(AnalyticsNullSink, ReportsGoNowhereButSharedValuesStillMove)
{
    // Clears counters left by earlier tests, since there is no fixture here to do it.
    Analytics::resetState();
    Analytics::setSink(nullptr);
    kv::RecordingAnalyticsQuery query;
    query.now = 50000;
    Analytics::setQuery(&query);
    // Reported at 50000 with no sink, so the lag can be remembered only inside Analytics. The
    // background report at 60000 still counts it as recent and ends its attributes with "Yes".
    Analytics::logLagIcon(false, true, false);
    Analytics::logAssert("nothing listens");
    Analytics::flush();
    // The next sink sees the lag counted before it was installed.
    kvtest::RecordingAnalyticsSink sink;
    Analytics::setSink(&sink);
    query.now = 60000;
    Analytics::logApplicationDidEnterBackground();
    ASSERT_EQ(sink.customEvents().size(), 1u);
    EXPECT_EQ(sink.customEvents()[0].attributes.back(),
              (std::pair<std::string, std::string>{"Lagged last 60s", "Yes"}));
    // Both pointers refer to locals of this test. The state reset afterwards keeps the counted lag
    // out of later tests.
    Analytics::setSink(nullptr);
    Analytics::setQuery(nullptr);
    Analytics::resetState();
}

// A test that stops half way leaves its own sink and query behind: they
// take themselves out as they end, so the next reports (the next test's)
// reach neither, while one that was never installed leaves the wiring alone.
TEST(AnalyticsWiring, ASinkOrQueryEndingWhileInstalledIsTakenOut)
{
    {
        // Neither object is taken out by hand; leaving the block has to do it through their
        // destructors.
        kvtest::RecordingAnalyticsSink sink;
        kv::RecordingAnalyticsQuery query;
        Analytics::setSink(&sink);
        Analytics::setQuery(&query);
    }
    // No expectation is needed: without the removal, these two calls would go through pointers to
    // objects that have already ended.
    Analytics::sendCustomEventAndLog("after its end");
    Analytics::flush();

    kvtest::RecordingAnalyticsSink installed;
    kv::RecordingAnalyticsQuery asked;
    // A distinctive time, so the clock of the entry shows below that this query is still the one
    // being asked.
    asked.now = 777;
    Analytics::setSink(&installed);
    Analytics::setQuery(&asked);
    {
        // These two are never installed. Their destructors may clear the wiring only if it points
        // at themselves, or the report after the block would be lost.
        kvtest::RecordingAnalyticsSink other;
        kv::RecordingAnalyticsQuery otherQuery;
    }
    Analytics::sendCustomEventAndLog("still installed");
    ASSERT_EQ(installed.customEventNames(), std::vector<std::string>{"still installed"});
    EXPECT_EQ(installed.entries.back().clock, 777u);
    Analytics::setSink(nullptr);
    Analytics::setQuery(nullptr);
    Analytics::resetState();
}

} // namespace
