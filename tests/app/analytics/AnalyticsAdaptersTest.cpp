/*
 * Checks the adapters that connect game, platform and client logic to Analytics. Calls go in
 * through an adapter, and the tests read what reached a recording sink, comparing event names,
 * attributes and order. A recording query supplies clock, players and connection, except where
 * ClientAnalyticsQuery reads a real client logic. Analytics keeps its query and sink in static
 * state, so tests that install local ones also clear them again.
 */
#include "app/analytics/AnalyticsGameReports.h"
#include "app/analytics/AnalyticsRun.h"
#include "app/analytics/ClientAnalyticsQuery.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpellDeck.h"
#include "platform/analytics/Analytics.h"
#include "support/RecordingAnalyticsSink.h"
#include "support/logic/ClientLogicFixture.h"

#include <gtest/gtest.h>

namespace {

using kv::Analytics;
using kv::AnalyticsService;
using kvtest::SentAnalyticsEvent;

class AnalyticsSeams : public kvtest::AnalyticsRecordingTest {};

// The idle ticks run from 100 to 2800, a span of 2700; at 60 ticks a second that is the 45 seconds
// in the event's name. The single spam report adds no event. The level end is given 4000000000,
// above the 32-bit signed maximum: the expected bucket is that of 2147483647, rounded down to
// 2147483640, with an upper end of 2147483650 that no longer fits in 32 signed bits.
TEST_F(AnalyticsSeams, BattleReportsReachTheOpponentAndLevelBuilders)
{
    query.state = 2;
    query.localIndex = 0;
    query.playerNames = {"Me", "Rival"};
    query.now = 424242;
    kv::AnalyticsBattleReports battle;
    EXPECT_EQ(battle.nowMilliseconds(), 424242u);
    battle.reportOpponentSpam(100);
    for (int tick = 100; tick <= 2800; ++tick) {
        battle.reportOpponentIdle(tick);
    }
    battle.logLevelStart("TUTORIAL_BATTLE_FIRST_CHALLENGE_0");
    battle.logLevelEnd("TUTORIAL_BATTLE_FIRST_CHALLENGE_0", true, 4000000000u);
    EXPECT_EQ(sink.customEvents(),
              (std::vector<SentAnalyticsEvent>{
                  {"Opponent has not slinged for 45 seconds", {{"Opponent Name", "Rival"}}},
                  {"TUTORIAL_BATTLE_FIRST_CHALLENGE_0", {{"Duration", "2147483640-2147483650"}}}}));
    EXPECT_EQ(sink.texts(AnalyticsService::FirstClient, "level_start", "name"),
              std::vector<std::string>{"TUTORIAL_BATTLE_FIRST_CHALLENGE_0"});
}

// Step 105 has a name and step 77 has none, so the latter must go out as UNKNOWN rather than be
// dropped. Only the ended step yields a custom event, with its duration of 61 placed in the bucket
// 60-70.
TEST_F(AnalyticsSeams, TutorialStepsGoOutUnderTheirNames)
{
    kv::AnalyticsTutorialReports tutorial;
    tutorial.stepStarted(105);
    tutorial.stepEnded(105, true, 61);
    tutorial.stepStarted(77);
    EXPECT_EQ(sink.texts(AnalyticsService::FirstClient, "level_start", "name"),
              (std::vector<std::string>{"TUTORIAL_BATTLE_SECOND", "UNKNOWN"}));
    EXPECT_EQ(sink.customEvents(),
              (std::vector<SentAnalyticsEvent>{{"TUTORIAL_BATTLE_SECOND", {{"Duration", "60-70"}}}}));
}

// The adapter wraps another platform, so both sides are checked: the inner one must see all four
// calls in order with their arguments, and the sink only the connection loss and the offer. One
// lost connection makes two events, which is why the offer is at index 2. The recorder notes the
// toast's 0.5 as 5.
TEST_F(AnalyticsSeams, ClientPlatformPassesEverythingOnAndReportsTwo)
{
    clienttest::RecordingClientPlatform inner;
    inner.offerDays = 3;
    inner.offer = 17;
    kv::AnalyticsClientPlatform platform(inner);
    platform.cancelAllNotifications();
    platform.reportConnectionLost(true);
    platform.reportSpecialOffer(platform.getSpecialOfferDays(), platform.getSpecialOffer());
    platform.showToast(1, 2, 3, 0.5f);
    EXPECT_EQ(platform.getUnixSeconds(), inner.unixSeconds);
    EXPECT_EQ(inner.calls, (std::vector<std::string>{"cancelAll", "lost at login", "offer 3 17", "toast 1 2 3 5"}));
    EXPECT_EQ(sink.customEventNames(), (std::vector<std::string>{"Lost Connection", "Lost Connection Unknown Reason",
                                                                 "Special Offer Available"}));
    EXPECT_EQ(sink.customEvents()[0].attributes.front(), (std::pair<std::string, std::string>{"Login screen", "Yes"}));
    EXPECT_EQ(sink.customEvents()[2].attributes, (kv::AnalyticsDictionary{{"ShopId", "17"}}));
}

class ClientAnalyticsQueryTest : public clienttest::ClientLogicTest {};

TEST_F(ClientAnalyticsQueryTest, ReadsTheHomeOfTheClientLogic)
{
    // Stands behind the client logic for what the logic doesn't supply: the clock and the
    // connection type are expected to come from here unchanged.
    kv::RecordingAnalyticsQuery rest;
    rest.now = 99;
    rest.connection = 4;
    kv::ClientAnalyticsQuery query(&logic, &rest);
    ASSERT_TRUE(query.hasHome());
    ASSERT_TRUE(query.hasAvatar());
    LogicClientAvatar* own = clientHome()->getAvatar();
    own->setScore(1234);
    own->setExpLevel(6);
    own->setBattleCount(5);
    EXPECT_EQ(query.avatarScore(), 1234);
    EXPECT_EQ(query.avatarExpLevel(), 6);
    EXPECT_EQ(query.avatarBattleCount(), 5);
    EXPECT_EQ(query.tutorialBattleCount(), 3);
    EXPECT_EQ(query.isTutorialComplete(), logic.isTutorialComplete());
    ASSERT_TRUE(query.hasDeck());
    EXPECT_EQ(query.deckScore(), clientHome()->getSpellDeck()->getTotalScore());
    EXPECT_EQ(query.nowMilliseconds(), 99u);
    EXPECT_EQ(query.connectionType(), 4);

    Analytics::setQuery(&query);
    // These go through the static Analytics functions, so they show that the installed query is
    // really used: a score of 1234 falls in the hundred from 1200 to 1299, and connection 4 reads
    // as 4G.
    EXPECT_EQ(Analytics::getTotalTrophiesBucket(), "1200-1299");
    EXPECT_EQ(Analytics::getPlayerLevelText(), "6");
    EXPECT_EQ(Analytics::getConnectionName(), "4G");
    // The query is a local object, so the static pointer is taken back before it goes out of
    // scope.
    Analytics::setQuery(nullptr);

    // Without a client logic: no home, the tutorial counts as done.
    kv::ClientAnalyticsQuery empty;
    EXPECT_FALSE(empty.hasHome());
    EXPECT_FALSE(empty.hasAvatar());
    EXPECT_TRUE(empty.isTutorialComplete());
    EXPECT_EQ(empty.localPlayerIndex(), -1);
}

} // namespace

namespace {

class AnalyticsRunTest : public clienttest::ClientLogicTest {};

TEST_F(AnalyticsRunTest, TheRunReportsTutorialStepsAndItsOwnLifeWithoutAFolder)
{
    // Sink and query are declared outside the inner block, because the run still uses them while
    // it is being destroyed at the block's end.
    kvtest::RecordingAnalyticsSink sink;
    kv::RecordingAnalyticsQuery query;
    {
        kv::AnalyticsRun run("", &query);
        EXPECT_FALSE(run.isWriting());
        kv::Analytics::setSink(&sink); // what a run with a folder would have written
        LogicTutorialProgress* progress = clientHome()->getTutorialProgress();
        ASSERT_NE(progress, nullptr);
        progress->reset();
        // The steps already reported are remembered in static state. Without this reset, a step
        // reported by an earlier test might not be reported again here.
        LogicTutorialProgress::resetReportedSteps();
        progress->tick(clientHome()->getAvatar());
        // With no step chosen there would be no start event to compare, so the test stops here
        // instead of failing on a confusing list.
        ASSERT_NE(progress->getChosenNextStep(), 0);
        run.battleReports().logLevelStart("TUTORIAL_BATTLE_SECOND_CHALLENGE_0");
        const auto starts = sink.texts(kv::AnalyticsService::FirstClient, "level_start", "name");
        EXPECT_EQ(starts, (std::vector<std::string>{kv::Analytics::tutorialStepName(progress->getChosenNextStep()),
                                                    "TUTORIAL_BATTLE_SECOND_CHALLENGE_0"}));
    }
    LogicTutorialProgress::resetReportedSteps();
    // The run's destructor has sent this as its last event, which is why the check comes after the
    // block.
    EXPECT_EQ(sink.customEventNames().back(), "Application Will Terminate");
    kv::Analytics::resetState();
}

} // namespace
