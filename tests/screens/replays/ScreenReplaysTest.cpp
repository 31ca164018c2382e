// The replays tab on a client logic at home with the activity log's lists
// fed as the server's answers arrive: the highlight pick, what a row shows
// (views of a seen replay, hidden scores, replays of another version, an own
// two-against-two battle), the new-TV badge counter and the row actions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "online/services/ActivityLog.h"
#include "online/web/NewsFeed.h"
#include "online/web/VideoFeed.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/bars/NavBarMain.h"
#include "screens/main/MainNodes.h"
#include "platform/services/Platform.h"
#include "screens/replays/ScreenReplays.h"
#include "support/logic/ClientLogicFixture.h"
#include "support/ui/MenuPacks.h"
#include "support/ui/RecordingUIHost.h"

namespace {

using th::ActivityLog::BattleReplay;

constexpr int32_t kNow = 1700000000;
int32_t fixedNow() { return kNow; }

class ScreenReplaysTest : public clienttest::ClientLogicTest {
protected:
    static void SetUpTestSuite() { uitest::openMenuPacksWithDefs(); }
    static void TearDownTestSuite() { uitest::closeMenuPacksWithDefs(); }
    void SetUp() override
    {
        clienttest::ClientLogicTest::SetUp();
        f::setScreenSize(1334, 750, 1.0f);
        kv::webProfile().flags = 0;
        kv::navBadges() = kv::NavBadges{};
        th::ActivityLog::clearLists();
        th::ActivityLog::setClock(fixedNow);
        services.logic = &logic;
        kv::setScreenServices(&services);
        f::setUIHost(&host);
        std::string error;
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/screen/replays.txt", &root, true, &error)) << error;
        page = root.findChild("SCREEN5", true);
        ASSERT_NE(page, nullptr);
        screen = std::make_unique<kv::ScreenReplays>();
        screen->loadIntoParent(page, 1.0f);
        screen->enter(false);
    }
    void TearDown() override
    {
        screen->exit(true);
        screen->unload();
        screen.reset();
        root.removeAllChildren(true, true);
        f::UINode::processDeferred();
        th::ActivityLog::clearLists();
        th::ActivityLog::setClock(nullptr);
        kv::navBadges() = kv::NavBadges{};
        kv::setScreenServices(nullptr);
        f::setUIHost(nullptr);
        clienttest::ClientLogicTest::TearDown();
    }

    struct Record {
        int32_t age = 3600;
        int32_t views = 10;
        int32_t shares = 2;
        int32_t tvEntry = 5;
        int32_t players = 2;
        int32_t replayKey = 1;
    };
    // A list (0 battle log, 1 TV) as the server sends it: its size, then
    // each record.
    // extra: more of each battle log's fields.
    void feed(int32_t list, const std::vector<Record>& records, const std::string& extra = "")
    {
        th::ActivityLog::onReplayListDirect(list + 1, static_cast<int32_t>(records.size()), 0);
        int32_t id = 100;
        for (const Record& r : records) {
            th::ActivityLog::ReplayHeaderRecord header;
            header.entryHigh = 0;
            header.entryLow = id;
            header.ageSeconds = r.age;
            th::ActivityLog::ReplayDataRecord data;
            data.replayHigh = 0;
            data.replayLow = id++;
            data.replayKey = r.replayKey;
            data.channel = 3;
            data.valueJ = r.tvEntry;
            data.valueF = r.views;
            data.valueG = r.shares;
            const std::string json = "{\"pcount\":" + std::to_string(r.players) + ",\"tournament\":false,\"content\":0" +
                                     extra + "}";
            data.battleLog = json.c_str();
            data.battleLogSize = static_cast<int32_t>(json.size()) + 1;
            th::ActivityLog::onReplayListData(list, &header, &data);
        }
    }
    f::UINode* item(const char* name) const { return screen->templateItem()->findChild(name, true); }
    bool visible(const char* name) const { return kv::mainnodes::shown(item(name)); }
    std::string text(const char* name) const { return kv::mainnodes::textOf(item(name)); }

    kv::RecordingScreenServices services;
    uitest::RecordingUIHost host;
    f::UINode root;
    f::UINode* page = nullptr;
    std::unique_ptr<kv::ScreenReplays> screen;
};

BattleReplay replayOf(int32_t age, int32_t views)
{
    BattleReplay record;
    record.timeStamp = kNow - age;
    record.valueF = views;
    return record;
}

TEST_F(ScreenReplaysTest, TheHighlightIsTheMostViewedInItsWindowElseOfThreeOrMore)
{
    const int32_t hour = 3600;
    const struct {
        std::vector<std::pair<int32_t, int32_t>> records;  // age, views
        int32_t highlight;
    } cases[] = {
        {{{hour, 50}, {2 * hour, 60}}, -1},                        // two, none in the window
        {{{hour, 50}, {2 * hour, 60}, {3 * hour, 40}}, 1},         // three: the most viewed
        {{{hour, 50}, {2 * hour, 60}, {3 * hour, 60}}, 2},         // ties: the later record
        {{{hour, 90}, {10 * hour, 3}}, 1},                         // 6..24 hours old wins
        {{{7 * hour, 0}, {8 * hour, -1}, {9 * hour, 0}}, -1},      // no views at all
    };
    for (const auto& c : cases) {
        std::vector<BattleReplay> records;
        for (const auto& [age, views] : c.records)
            records.push_back(replayOf(age, views));
        EXPECT_EQ(kv::ScreenReplays::pickHighlight(records, kNow), c.highlight) << records.size();
    }
}

TEST_F(ScreenReplaysTest, ATvRowShowsViewsScoresAndAvailability)
{
    clientHome()->addSeenReplay(5);
    feed(1, {{3600, 41, 2, 5}, {3600, 41, 2, 6}});
    ASSERT_EQ(th::ActivityLog::list(1).size(), 2u);
    const int32_t seenIndex = th::ActivityLog::list(1)[0].valueJ == 5 ? 0 : 1;

    screen->fillRow(screen->templateItem(), kv::ScreenReplays::TvRow, seenIndex);
    EXPECT_EQ(text("VIEWS"), "42 views");
    EXPECT_TRUE(visible("WATCHED"));
    EXPECT_EQ(text("SCORE0"), "0");
    EXPECT_TRUE(visible("BUTTON_WATCH"));
    EXPECT_FALSE(visible("NOT_AVAILABLE"));

    screen->fillRow(screen->templateItem(), kv::ScreenReplays::TvRow, 1 - seenIndex);
    EXPECT_EQ(text("VIEWS"), "41 views");
    EXPECT_FALSE(visible("WATCHED"));
    EXPECT_EQ(text("SCORE0"), "?");
    EXPECT_EQ(text("SCORE1"), "?");

    // Another content version cannot be watched or shared.
    services.serverVersion = false;
    screen->fillRow(screen->templateItem(), kv::ScreenReplays::TvRow, 0);
    EXPECT_TRUE(visible("NOT_AVAILABLE"));
    EXPECT_FALSE(visible("BUTTON_WATCH"));
    EXPECT_FALSE(visible("BUTTON_SHARE"));
}

// The battle log's levels count from 0: the rows show the players' levels
// from 1, never "0".
TEST_F(ScreenReplaysTest, RowLevelsCountFromOne)
{
    feed(1, {Record{}}, ",\"player0\":{\"name\":\"Ann\",\"lvl\":0},\"player1\":{\"name\":\"Bo\",\"lvl\":11}");
    screen->fillRow(screen->templateItem(), kv::ScreenReplays::TvRow, 0);
    // Whichever side the viewer is on, each name keeps its level.
    int32_t checked = 0;
    for (const char* panel : {"PLAYER0", "PLAYER1"}) {
        f::UINode* node = item(panel);
        ASSERT_NE(node, nullptr) << panel;
        const std::string name = kv::mainnodes::textOf(kv::mainnodes::find(node, "NAME"));
        const std::string level = kv::mainnodes::textOf(node->findChild("LEVEL", false));
        if (name == "Ann") {
            EXPECT_EQ(level, "1");
            ++checked;
        } else if (name == "Bo") {
            EXPECT_EQ(level, "12");
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2);
}

TEST_F(ScreenReplaysTest, AnOwnTwoAgainstTwoShowsPartnersInPlaceOfDecks)
{
    feed(0, {{3600, -1, -1, -1, 4}});
    screen->fillRow(screen->templateItem(), kv::ScreenReplays::LogRow, 0);
    EXPECT_EQ(text("TROPHY_WIN"), "2v2");
    EXPECT_TRUE(visible("TROPHY_WIN"));
    EXPECT_FALSE(visible("TROPHY_ICON"));
    EXPECT_TRUE(visible("PLAYER3"));
    EXPECT_FALSE(visible("DECK0"));
    EXPECT_FALSE(visible("VIEWS"));
    EXPECT_TRUE(visible("DRAW"));

    // A count other than 2 or 4 shows no row.
    th::ActivityLog::clearLists();
    feed(0, {{3600, -1, -1, -1, 3}});
    screen->fillRow(screen->templateItem(), kv::ScreenReplays::LogRow, 0);
    EXPECT_FALSE(kv::mainnodes::shown(screen->templateItem()));
}

TEST_F(ScreenReplaysTest, NewTvReplaysElsewhereBadgeUpToAHundred)
{
    services.tab = 2;
    std::vector<Record> records(150);
    for (size_t i = 0; i < records.size(); ++i)
        records[i].tvEntry = 1000 + static_cast<int32_t>(i);
    feed(1, records);
    EXPECT_EQ(kv::navBadges().replaysCount, 100);
    // A TV record arriving while the tab is current clears it.
    services.tab = 5;
    feed(1, {{60, 1, 1, 9}});
    EXPECT_EQ(kv::navBadges().replaysCount, 0);
}

TEST_F(ScreenReplaysTest, RowActionsWatchShareAndNothingForAnUnavailableReplay)
{
    feed(1, {{3600, 3, 1, 77}});
    screen->switchTab(kv::ScreenReplays::Tv);
    services.calls.clear();
    screen->rowAction(1, kv::ScreenReplays::Watch);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"sound 131", "tv entry 0 77", "replay playback"}));

    services.calls.clear();
    screen->rowAction(1, kv::ScreenReplays::Share);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"sound 168", "push 7 1 share 2 0 100 1 3"}));

    // The margins and a replay without a recording start nothing.
    services.calls.clear();
    screen->rowAction(0, kv::ScreenReplays::Watch);
    screen->rowAction(2, kv::ScreenReplays::Watch);
    th::ActivityLog::clearLists();
    feed(1, {{3600, 3, 1, 77, 2, -1}});
    screen->rowAction(1, kv::ScreenReplays::Watch);
    screen->rowAction(1, kv::ScreenReplays::Share);
    EXPECT_TRUE(services.calls.empty());
}

}  // namespace

namespace {

// A tap on a row's watch button as the list passes it: the touch goes down,
// the row is drawn pressed, the touch comes up. A drag of more than 32
// points that ends on the button starts nothing.
TEST_F(ScreenReplaysTest, ATapOnARowsWatchButtonStartsTheReplayButADragDoesNot)
{
    feed(1, {{3600, 3, 1, 77}});
    screen->switchTab(kv::ScreenReplays::Tv);
    auto* list = dynamic_cast<f::UINodeItemList*>(page->findChild("REPLAY_LIST", true));
    ASSERT_NE(list, nullptr);
    const f::UINode* watch = item("BUTTON_WATCH");
    const f::Vector3 row{400.0f, 300.0f, 0.0f};
    const float x = row.x + watch->x;
    const float y = row.y + watch->y;
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    auto tap = [&](float fromX, float fromY) {
        services.calls.clear();
        screen->onTouchDown(0, fromX, fromY);
        if (fromX != x || fromY != y)
            screen->onTouchMove(0, x, y, x - fromX, y - fromY);
        list->pressedItem = 1;
        screen->drawItem(1, row, f::Size2{600.0f, 200.0f}, colour, true, 1.0f);
        screen->onTouchUp(0, x, y);
        list->pressedItem = f::UINodeItemList::NO_ITEM;
    };
    tap(x, y);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"sound 131", "tv entry 0 77", "replay playback"}));
    tap(x, y - 40.0f);
    EXPECT_TRUE(services.calls.empty());
}

}  // namespace

namespace {

// The TV tab's video view: the feed turns it on and off, the page opens in
// a web view after its wait (held while a popup is over the hub), a new
// page version bypasses the cache once, and a watched replay closes it
// until the delay and the wait have passed again.
class ScreenReplaysVideoTest : public ScreenReplaysTest {
protected:
    void SetUp() override
    {
        ScreenReplaysTest::SetUp();
        savedHost = kv::newsHost();
        kv::setNewsHost("https://news.test");
        f::g_screenMetrics.viewWidthPoints = 667.0f;
        f::g_screenMetrics.viewHeightPoints = 375.0f;
        services.tab = kv::ScreenReplays::Tab;
        services.onTop = true;
        feed(1, {{3600, 30, 1, 77}, {7200, 20, 1, 78}, {9000, 10, 1, 79}});
    }
    void TearDown() override
    {
        screen->closeWebView();
        kv::setNewsHost(savedHost);
        ScreenReplaysTest::TearDown();
    }
    static kv::VideoFeedInfo feedInfo(int32_t enabled, int32_t version = -1)
    {
        kv::VideoFeedInfo info;
        info.read = true;
        info.enabled = enabled;
        info.hasVersion = version >= 0;
        info.version = version;
        return info;
    }
    bool videoShown() const { return kv::mainnodes::shown(screen->videoNode("VID_BASE")); }
    bool highlightShown() const { return kv::mainnodes::shown(screen->highlightItem()); }
    // Frames of 0.1 s.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            screen->update(0.1f);
    }
    std::string savedHost;
};

TEST_F(ScreenReplaysVideoTest, TheFeedSwitchesTheTopAreaAndABrokenReplyChangesNothing)
{
    screen->onShow(0);
    EXPECT_EQ(screen->videoState(), kv::ScreenReplays::VideoOn);
    EXPECT_TRUE(videoShown());
    EXPECT_FALSE(highlightShown());
    // Off: the highlight at once.
    screen->onFeedInfoReceived(feedInfo(0, 4));
    EXPECT_EQ(screen->videoState(), kv::ScreenReplays::VideoOff);
    EXPECT_FALSE(videoShown());
    EXPECT_TRUE(highlightShown());
    ASSERT_GE(screen->highlight(), 0);
    EXPECT_EQ(th::ActivityLog::list(1)[static_cast<size_t>(screen->highlight())].valueF, 30);
    EXPECT_EQ(services.feedVersions[0], 0) << "an off feed stores no version";
    frames(20);
    EXPECT_FALSE(screen->webViewOpen());
    // A reply that was not read leaves everything as it is.
    screen->onFeedInfoReceived(kv::VideoFeedInfo{});
    EXPECT_EQ(screen->videoState(), kv::ScreenReplays::VideoOff);
    EXPECT_TRUE(highlightShown());
    // On again: the video view, and a new version lights the badge.
    screen->onFeedInfoReceived(feedInfo(1, 4));
    EXPECT_TRUE(videoShown());
    EXPECT_FALSE(highlightShown());
    EXPECT_EQ(screen->highlight(), -1);
    EXPECT_EQ(services.feedVersions[0], 4);
    EXPECT_TRUE(kv::navBadges().replayFeedAvailable);
    EXPECT_NE(kv::navBadges().replayFeedVersion, kv::navBadges().replayFeedSeenVersion);
    // The battle log shows neither.
    screen->switchTab(kv::ScreenReplays::BattleLog, true);
    EXPECT_FALSE(videoShown());
    EXPECT_FALSE(highlightShown());
    frames(20);
    EXPECT_FALSE(screen->webViewOpen());
}

// The highlight's 6 to 24 hour window is counted on the device's clock (the
// replays' ages are), not on the server's.
TEST_F(ScreenReplaysVideoTest, TheHighlightWindowFollowsTheDeviceClock)
{
    host.now = kNow;
    // The server's clock three days ahead of the device's.
    ASSERT_NE(logic.getHome(), nullptr);
    logic.getHome()->setServerTimeOffset(3 * 86400);
    // Only two: no fallback for the most viewed outside the window.
    th::ActivityLog::clearLists();
    feed(1, {{3600, 50, 1, 77}, {7 * 3600, 5, 1, 78}});
    screen->onShow(0);
    screen->onFeedInfoReceived(feedInfo(0, 4));
    ASSERT_TRUE(highlightShown());
    ASSERT_GE(screen->highlight(), 0);
    EXPECT_EQ(th::ActivityLog::list(1)[static_cast<size_t>(screen->highlight())].valueF, 5);
}

TEST_F(ScreenReplaysVideoTest, ThePageOpensAfterItsWaitHeldUnderAPopup)
{
    services.language = 22;
    services.feedVersions[0] = 3;
    screen->onShow(0);
    frames(3);
    EXPECT_FALSE(screen->webViewOpen());
    // A popup over the hub holds the countdown.
    services.onTop = false;
    frames(10);
    EXPECT_FALSE(screen->webViewOpen());
    services.onTop = true;
    frames(3);
    ASSERT_TRUE(screen->webViewOpen());
    EXPECT_EQ(f::Platform::webViewCount(), 1);
    EXPECT_EQ(screen->webViewAddress(), "https://news.test/vidlark_en.html");
    // A version never shown: past the cache, marked new, remembered.
    EXPECT_TRUE(screen->webViewReloaded());
    EXPECT_TRUE(kv::mainnodes::shown(screen->videoNode("VID_NEW")));
    EXPECT_EQ(services.feedVersions[1], 3);
    EXPECT_EQ(kv::navBadges().replayFeedSeenVersion, 3);
    // The next opening loads as usual.
    screen->onHide();
    EXPECT_FALSE(screen->webViewOpen());
    EXPECT_EQ(f::Platform::webViewCount(), 0);
    services.language = 1;
    screen->onShow(0);
    frames(6);
    ASSERT_TRUE(screen->webViewOpen());
    EXPECT_FALSE(screen->webViewReloaded());
    EXPECT_FALSE(kv::mainnodes::shown(screen->videoNode("VID_NEW")));
    EXPECT_EQ(screen->webViewAddress(), "https://news.test/vidlark_fr.html");
}

TEST_F(ScreenReplaysVideoTest, WatchingClosesThePageUntilTheDelayAndTheWaitHavePassed)
{
    screen->onShow(0);
    frames(6);
    ASSERT_TRUE(screen->webViewOpen());
    services.calls.clear();
    screen->rowAction(1, kv::ScreenReplays::Watch);
    ASSERT_FALSE(services.calls.empty());
    EXPECT_EQ(services.calls.back(), "replay playback");
    EXPECT_FALSE(screen->webViewOpen());
    // 0.5 s of delay, then 0.5 s of wait.
    frames(8);
    EXPECT_FALSE(screen->webViewOpen());
    frames(3);
    EXPECT_TRUE(screen->webViewOpen());
    // Closed for any other reason (here the application going to the
    // background), only the wait runs again.
    screen->onEnterBackground();
    EXPECT_FALSE(screen->webViewOpen());
    EXPECT_EQ(f::Platform::webViewCount(), 0);
    frames(6);
    EXPECT_TRUE(screen->webViewOpen());
}

}  // namespace
