// The resource bar's counters and badges, and the fly-in that holds gains
// back until their flight lands.
#include <climits>
#include <string>

#include "screens/bars/BarFixture.h"
#include "battle/common/BattleStats.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "online/services/AvatarListener.h"
#include "support/RecordingAnalyticsSink.h"

namespace {

using kv::ResourceBarMain;
using kvtest::RecordingAnalyticsSink;

// Tests the bar's counters together with the fly-in that feeds them. A test changes the player's
// balance in services; updateCounters then either snaps the shown values to it or eases losses
// towards it, while gains reach the shown values through the fly-in once they land. Bit 0x8 of the
// web profile's flags links the two sides: it is up while counters have to move, and hubFrame
// clears it when they rest. Badge tests use bar.update instead, which picks up raised request
// flags.
class ResourceBar : public bartest::BarTest {
protected:
    void SetUp() override
    {
        bartest::BarTest::SetUp();
        if (!HasFatalFailure()) {
            loadBar();
        }
    }
    kv::ResourceFlyIn& fly() { return kv::resourceFlyIn(); }
    // The hub's step: counters move while the bit is up.
    int32_t hubFrame(float dt = 1.0f / 60.0f)
    {
        // The fly-in runs before the bit is read, so a bit it raises is served in the same frame
        // and a landed gain reaches the text without a frame's delay.
        fly().update(dt);
        int32_t moving = 0;
        if ((kv::webProfile().flags & 0x8) != 0) {
            moving = bar.updateCounters(true);
            // Zero means that no counter moved in this frame. Clearing the bit here is also what
            // lets a waiting level-up go ahead, as the level-up test shows.
            if (moving == 0) {
                kv::webProfile().flags &= ~0x8;
            }
        }
        return moving;
    }
};

// The result of approach tells whether the value is still moving. A step below 0.01 snaps to the
// target and returns false, which is why a loss ends exactly on its target instead of creeping
// towards it. A gain returns false too, without touching the value.
TEST(ResourceBarApproach, ALossEasesDownByThreePercentAndAGainWaits)
{
    float gold = 1000.0f;
    EXPECT_TRUE(ResourceBarMain::approach(gold, 0.0f));
    EXPECT_FLOAT_EQ(gold, 970.0f) << "30 off in the first frame";
    EXPECT_TRUE(ResourceBarMain::approach(gold, 0.0f));
    EXPECT_FLOAT_EQ(gold, 970.0f - 29.1f) << "then 3 % of the gap";
    float near = 0.33f;  // a step of 0.0099: snaps
    EXPECT_FALSE(ResourceBarMain::approach(near, 0.0f));
    EXPECT_EQ(near, 0.0f);
    float justAbove = 0.34f;  // a step of 0.0102 still moves
    EXPECT_TRUE(ResourceBarMain::approach(justAbove, 0.0f));
    float gain = 10.0f;
    EXPECT_FALSE(ResourceBarMain::approach(gain, 500.0f));
    EXPECT_EQ(gain, 10.0f) << "a gain waits for its flight";
}

TEST(ResourceBarText, BadgesCapAtNinetyNinePlusAndTheBarFillsSafely)
{
    EXPECT_EQ(ResourceBarMain::badgeText(99), "99");
    EXPECT_EQ(ResourceBarMain::badgeText(100), "99+");
    EXPECT_EQ(ResourceBarMain::badgeText(150), "99+");
    // The fraction is points over needed, held between 0 and 1: 10 of 40 gives 0.25, 80 of 40
    // gives 1 and not 2, and -5 gives 0. Levels 0, 99 and -7 give a full bar even though 40 points
    // are needed, so the level is judged apart from the needed amount.
    const struct {
        float points;
        int32_t level;
        int32_t needed;
        float fraction;
    } cases[] = {
        {10, 3, 40, 0.25f}, {80, 3, 40, 1.0f}, {-5, 3, 40, 0.0f},
        {10, 25, 0, 1.0f},   // top level: full
        {10, 3, 0, 1.0f}, {0, 3, 0, 1.0f},  // a table entry of 0 must not divide by zero
        {10, 0, 40, 1.0f}, {10, 99, 40, 1.0f}, {10, -7, 40, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(ResourceBarMain::experienceFraction(c.points, c.level, c.needed), c.fraction)
            << c.points << " at level " << c.level << " needing " << c.needed;
    }
    f::UINodeItemText label;
    // This text is not grouped: -1234 stays as it is, while the gold counter writes 1000 as "1
    // 000".
    ResourceBarMain::setTextInt(&label, -1234);
    EXPECT_EQ(label.text, "-1234");
}

TEST_F(ResourceBar, LoadTakesEveryNodeTheBarsName)
{
    // Some of these names stop in the middle of a word, such as OPT_NOTIFICATI and
    // INBOX_NOTIFICAT. They have to match the layout's spelling, so completing them here would
    // make the lookup fail.
    for (const char* name : {"RESOURCEBAR", "BASE_1", "BASE_2", "SIDEBAR", "XPBAR", "TROPHIES", "COINS", "GEMS", "XP",
                             "LEVEL", "BUT_SHOP_GOLD", "BUT_SHOP_GEMS", "LEVEL_NODE", "COINS_NODE", "XP_NODE",
                             "GEMS_NODE", "TOTALTROPHYNODE", "TROPHYNODE", "ICON_XP", "ICON_COIN", "ICON_GEM",
                             "ICON_TROPHY", "OPTIONS_NODE", "OPT_NOTIFICATI", "OPT_NUMBER", "STORY_NODE",
                             "STORY_NOTIFICA", "STORY_NUMBER", "ACH_NODE", "ACH_NOTIFICATI", "ACH_NUMBER", "NEWS_NODE",
                             "NEWS_NOTIFICATI", "NEWS_NUMBER", "INBOX_NODE", "INBOX_NOTIFICAT", "INBOX_NUMBER",
                             "LEADB_NODE", "NAVBAR", "FRAXLE"}) {
        EXPECT_NE(find(name), nullptr) << name;
    }
    for (int32_t tab = 0; tab < 6; ++tab) {
        const f::UINode* node = find(("NAV" + std::to_string(tab)).c_str());
        ASSERT_NE(node, nullptr) << tab;
        for (const char* part : {"TAB", "ICON", "TEXT"}) {
            EXPECT_NE(node->findChild(part, false), nullptr) << tab << " " << part;
        }
    }
    for (const char* badge : {"SHOP_NOTI_BG", "SHOP_NOTI_TEXT", "SHOP_NOTI_ARROW", "SHOP_NOTI_GOLD", "SHOP_NOTI_GEM",
                              "SHOP_NOTI_CARD", "MYPARTY_NOTI_BG", "NOTIFICATION_UP", "NOTIFICATION2",
                              "GM_2V2_NOTI_BG", "BADGE", "TRIALS_NOTI_BG", "TRIALS_NOTI_ARR", "TRIALS_NOTI_ICO"}) {
        EXPECT_NE(find(badge), nullptr) << badge;
    }
    // The side bar and both bases join the shared show and hide animations.
    EXPECT_EQ(anims.size(), 3u);
}

TEST_F(ResourceBar, SpendingEasesDownWhileAGainWaitsForItsFlight)
{
    services.bars.gold = 1000;
    services.bars.gems = 50;
    // Passing false snaps the shown values to the balance, which gives the easing below a known
    // start.
    bar.updateCounters(false);
    EXPECT_EQ(text("COINS"), "1 000");
    services.bars.gold = 0;
    services.bars.gems = 40;
    // hubFrame leaves the counters alone unless this bit is up, so a changed balance by itself
    // would not start the easing.
    kv::webProfile().flags |= 0x8;
    EXPECT_EQ(hubFrame(), 2) << "gold and gems both move";
    EXPECT_FLOAT_EQ(fly().shownGold, 970.0f);
    EXPECT_EQ(text("COINS"), "970");
    int frames = 1;
    // Each frame keeps 97 % of the gap, so 1000 gold needs about 263 frames to come within a third
    // of a coin, where the step drops below 0.01 and the value snaps. The cap of 1000 frames
    // leaves ample room and stops a counter that never rests.
    while (hubFrame() > 0 && frames < 1000) {
        ++frames;
    }
    EXPECT_EQ(fly().shownGold, 0.0f);
    EXPECT_EQ(text("COINS"), "0");
    EXPECT_GT(frames, 100);
    EXPECT_EQ(kv::webProfile().flags & 0x8, 0) << "the bit clears once nothing moves";

    // 500 gold arrive in the home: the bar waits for the flight.
    services.bars.gold = 500;
    // Even with the balance at 500, an easing update leaves the text at 0, because the bar does
    // not raise a gain by itself. Kind 1 in the next call is gold.
    bar.updateCounters(true);
    EXPECT_EQ(text("COINS"), "0");
    fly().flyIn(1, 500);
    EXPECT_EQ(fly().pendingTotal(1), 500);
    EXPECT_EQ(text("COINS"), "0");
    hubFrame();
    hubFrame();
    EXPECT_EQ(fly().shownGold, 500.0f) << "no particle manager: the tokens land at once";
    EXPECT_EQ(text("COINS"), "500");
}

TEST_F(ResourceBar, AChestsGoldFliesThroughTheAvatarListenerToTheBar)
{
    services.bars.gold = 200;
    bar.updateCounters(false);
    th::AvatarListener listener(&fly());
    // The balance already holds the gain when the listener hears of it: 200 + 120 = 320. The shown
    // gold gets there inside the call, before a frame has run, but the text follows only with the
    // next hubFrame.
    services.bars.gold = 320;
    listener.goldReceived(120, 0, 5, 0, 0, 0);  // source 5: a chest opened
    EXPECT_EQ(fly().shownGold, 320.0f) << "the flight ran; its tokens counted on arrival";
    hubFrame();
    EXPECT_EQ(text("COINS"), "320");
    // A gain of a kind that does not fly straight away waits in the queue.
    listener.crownsAdded(3);
    EXPECT_EQ(fly().pending(4), 3);
    EXPECT_EQ(fly().shownHomeCounter, 0);
    // 60 frames make one second, enough to outlast the wait of 0.8 s and the launch after it.
    for (int i = 0; i < 60; ++i) {
        hubFrame();
    }
    EXPECT_EQ(fly().pending(4), 0);
    EXPECT_EQ(fly().shownHomeCounter, 3) << "after its 0.8 s wait";
}

TEST_F(ResourceBar, ASnapLeavesOutWhatStillWaitsToFly)
{
    const float from[3] = {0, 0, 0};
    fly().add(1, 200, from);
    fly().addTrophies(30, true);
    services.bars.gold = 500;
    services.bars.trophies = 20;
    // A snap shows the balance less what is still queued, or the flight would count the same gain
    // twice. Gold becomes 500 - 200 = 300; trophies would be 20 - 30 = -10 and are held at 0.
    bar.updateCounters(false);
    EXPECT_EQ(fly().shownGold, 300.0f);
    EXPECT_EQ(fly().shown(3), 0.0f) << "never below zero";
    EXPECT_EQ(text("COINS"), "300");
}

TEST_F(ResourceBar, TheSecondKindsDelayStartsOnlyOnceTheFirstLaunched)
{
    const float from[3] = {0, 0, 0};
    fly().add(3, 10, from);   // trophies wait 0.1 s
    fly().add(4, 2, from);    // crowns 0.8 s
    // 0.05 + 0.06 = 0.11 s passes the trophies' wait of 0.1 s, yet they leave the queue only in
    // the update after the one in which the wait ran out. Both kinds are checked for this extra
    // update.
    fly().update(0.05f);
    fly().update(0.06f);
    EXPECT_EQ(fly().pending(3), 10) << "the delay ran out this frame";
    fly().update(0.01f);
    EXPECT_EQ(fly().pending(3), 0);
    EXPECT_EQ(fly().shown(3), 10.0f);
    // Crowns: all 0.8 s still ahead.
    for (int i = 0; i < 7; ++i) {
        fly().update(0.1f);
    }
    EXPECT_EQ(fly().pending(4), 2);
    fly().update(0.11f);
    fly().update(0.01f);
    EXPECT_EQ(fly().pending(4), 0);
    // A loss shows at once; a negative amount never waits.
    fly().add(3, -4, from);
    EXPECT_EQ(fly().shown(3), 6.0f);
}

TEST_F(ResourceBar, ALevelUpWaitsUntilNothingFliesAndTheCountersRest)
{
    services.bars.expPoints = 30;
    bar.updateCounters(false);
    const float from[3] = {0, 0, 0};
    fly().add(1, 50, from);
    // The level-up takes the 30 experience points back as it adds the level, so the shown
    // experience must end at 0. It is queued behind the gold and has to wait for it.
    fly().addLevels(-30, 1);
    fly().update(0.016f);
    EXPECT_EQ(fly().pendingLevels, 1) << "the gold launched this frame";
    EXPECT_NE(kv::webProfile().flags & 0x8, 0);
    fly().update(0.016f);
    EXPECT_EQ(fly().pendingLevels, 1) << "the counters still move";
    // The bar is not updated in this test, so the bit is cleared by hand, as hubFrame would do
    // once the counters rest. The next update is then the first with no flight waiting and no
    // counter moving.
    kv::webProfile().flags &= ~0x8;
    fly().update(0.016f);
    EXPECT_EQ(fly().pendingLevels, 0);
    EXPECT_EQ(fly().shownLevelIndex, 3);
    EXPECT_EQ(fly().shownExperience, 0);
    EXPECT_NE(kv::webProfile().flags & 0x10, 0) << "the hub opens the level-up menu";
}

TEST_F(ResourceBar, TheExperienceTextAndBarFollowTheLevel)
{
    // The full width has to be read before the first updateCounters below shrinks the bar, as
    // later checks measure against it.
    const float full = bar.xpBarWidth();
    ASSERT_GT(full, 0.0f);
    services.bars.expLevel = 3;
    services.bars.expPoints = 7;
    bar.updateCounters(false);
    const int32_t needed = LogicStaticData::getExpLevelNeededExp(3);
    // More than 7 points must be needed, or the fraction would be held at 1 and the width check
    // below would prove nothing about the scaling.
    ASSERT_GT(needed, 7);
    EXPECT_EQ(text("XP"), "7/" + std::string(kv::formatGroupedNumber(needed)));
    EXPECT_EQ(text("LEVEL"), "3");
    EXPECT_NEAR(bar.xpBarWidth(), full * 7.0f / static_cast<float>(needed), 0.01f);
    const struct {
        int32_t level;
        const char* levelText;
    } tops[] = {{25, "25"}, {0, "0"}, {40, "40"}, {-3, "-3"}};
    for (const auto& c : tops) {
        services.bars.expLevel = c.level;
        bar.updateCounters(false);
        EXPECT_EQ(text("XP"), "7") << "no \"/\" at level " << c.level;
        EXPECT_EQ(text("LEVEL"), c.levelText);
        EXPECT_FLOAT_EQ(bar.xpBarWidth(), full) << c.level;
    }
}

TEST_F(ResourceBar, HugeGainsSaturate)
{
    const float from[3] = {0, 0, 0};
    // Adding INT_MAX twice would overflow a signed int, which is undefined behaviour in C++, so
    // the queue has to stop at INT_MAX. The same is asked of the queued levels and, for kind 2, of
    // the shown experience.
    fly().add(1, INT_MAX, from);
    fly().add(1, INT_MAX, from);
    EXPECT_EQ(fly().pending(1), INT_MAX);
    fly().addLevels(INT_MAX, INT_MAX);
    fly().addLevels(INT_MAX, INT_MAX);
    EXPECT_EQ(fly().pendingLevels, INT_MAX);
    fly().update(0.016f);
    fly().addToShown(1, INT_MAX);
    fly().addToShown(2, INT_MAX);
    fly().addToShown(2, INT_MAX);
    EXPECT_EQ(fly().shownExperience, INT_MAX);
    services.bars.present = true;
    services.bars.gold = INT_MAX;
    bar.updateCounters(true);
    // As a float, INT_MAX rounds up to 2147483648, one more than an int32_t holds, so the exact
    // digits show that the way back to a whole number is limited as well.
    EXPECT_EQ(text("COINS"), "2 147 483 647");
}

TEST_F(ResourceBar, BadgesShowTheirCounts)
{
    f::PlatformSupport::supportUnreadCount = 99;
    // The count is read only when this flag is up, and update lowers it again, so each new count
    // below has to raise it anew.
    f::PlatformSupport::supportUnreadChanged = true;
    bar.update(0.016f);
    EXPECT_FALSE(hidden("OPT_NOTIFICATI"));
    EXPECT_EQ(text("OPT_NUMBER"), "99");
    EXPECT_EQ(services.supportUnread, 99) << "the save file keeps the count";
    EXPECT_FALSE(f::PlatformSupport::supportUnreadChanged);
    f::PlatformSupport::supportUnreadCount = 100;
    f::PlatformSupport::supportUnreadChanged = true;
    bar.update(0.016f);
    EXPECT_EQ(text("OPT_NUMBER"), "99+");
    f::PlatformSupport::supportUnreadCount = 0;
    f::PlatformSupport::supportUnreadChanged = true;
    bar.update(0.016f);
    EXPECT_TRUE(hidden("OPT_NOTIFICATI"));

    services.bars.achievementsClaimable = 150;
    // Bit 0x8000 asks for a refresh of the achievements badge; update serves it and clears it.
    kv::webProfile().flags |= 0x8000;
    bar.update(0.016f);
    EXPECT_EQ(text("ACH_NUMBER"), "150") << "no cap";
    EXPECT_EQ(kv::webProfile().flags & 0x8000, 0);

    // News: an unknown count shows "!" and asks for a fresh page.
    services.newsSeen = 3;
    services.newsLatest = -1;
    kv::barRequests().news = true;
    bar.update(0.016f);
    EXPECT_FALSE(hidden("NEWS_NOTIFICATI"));
    EXPECT_EQ(text("NEWS_NUMBER"), "!");
    EXPECT_TRUE(kv::barRequests().newsReloadPending);
    // With a known count the badge shows the difference: 7 latest less 3 seen gives 4. The direct
    // refresh needs no request flag.
    services.newsLatest = 7;
    bar.refreshNewsBadge(false);
    EXPECT_EQ(text("NEWS_NUMBER"), "4");
    services.newsLatest = -2;  // a reset
    bar.refreshNewsBadge(false);
    // The reset also forgets what was seen, and the save that follows keeps the change.
    EXPECT_EQ(services.newsSeen, -1);
    EXPECT_TRUE(services.called("save"));

    kv::barRequests().story = true;
    bar.update(0.016f);
    EXPECT_TRUE(hidden("STORY_NODE")) << "no story entries yet";
    services.bars.storyEntries = 2;
    services.bars.storyUnread = 1;
    bar.refreshStoryBadge();
    EXPECT_FALSE(hidden("STORY_NODE"));
    EXPECT_EQ(text("STORY_NUMBER"), "1");
    services.bars.storyEntries = 0;
    services.bars.tutorialNextStep = 40;
    // No story request is raised this time, so update has to hide the node for want of entries
    // without being asked.
    bar.update(0.016f);
    EXPECT_TRUE(hidden("STORY_NODE")) << "past the tutorial, still nothing to open";
    EXPECT_FALSE(hidden("NEWS_NODE"));

    // Local and server counts are added before the cap: 250 + 2 = 252 shows as "99+".
    kv::barRequests().inboxLocal = 250;
    kv::barRequests().inboxServer = 2;
    bar.refreshInboxBadge(false);
    EXPECT_EQ(text("INBOX_NUMBER"), "99+");
}

TEST_F(ResourceBar, SideButtonsWaitForTheTutorialAndTapsOpenTheirMenus)
{
    services.bars.tutorialNextStep = 10;
    bar.update(0.016f);
    EXPECT_TRUE(hidden("ACH_NODE"));
    EXPECT_FALSE(hidden("OPTIONS_NODE"));
    services.bars.tutorialNextStep = 30;
    bar.update(0.016f);
    EXPECT_FALSE(hidden("ACH_NODE"));
    // Drops the calls recorded so far, so the checks below see only what the taps cause.
    services.calls.clear();
    services.newsSeen = 1;
    services.newsLatest = 4;
    // Six of these nodes push a menu, while BUT_SHOP_GOLD switches to tab 0 instead. That switch
    // is the first of the two "tab 0" calls counted at the end.
    for (const char* name : {"OPTIONS_NODE", "ACH_NODE", "LEADB_NODE", "NEWS_NODE", "INBOX_NODE", "LEVEL_NODE",
                             "BUT_SHOP_GOLD"}) {
        f::UINode* node = find(name);
        ASSERT_NE(node, nullptr) << name;
        ASSERT_NE(node->getListener(), nullptr) << name;
        node->getListener()->invoke(node, f::UIFunctorBase::Down, nullptr);
        node->getListener()->invoke(node, f::UIFunctorBase::Up, nullptr);
    }
    for (const char* pushed : {"push 20 1", "push 57 1", "push 51 1", "push 50 1", "push 27 1", "push 13 1", "tab 0"}) {
        EXPECT_TRUE(services.called(pushed)) << pushed;
    }
    EXPECT_EQ(services.newsSeen, 4) << "opening the news marks them seen";

    // The gem shortcut reports why the shop opened.
    RecordingAnalyticsSink sink;
    kv::RecordingAnalyticsQuery query;
    // The analytics state is shared by the whole process, so it is reset before the sink is
    // attached as well as after, to keep this test and others apart.
    kv::Analytics::resetState();
    query.home = true;
    query.tutorialComplete = true;
    kv::Analytics::setQuery(&query);
    kv::Analytics::setSink(&sink);
    f::UINode* gems = find("BUT_SHOP_GEMS");
    gems->getListener()->invoke(gems, f::UIFunctorBase::Up, nullptr);
    const auto carts = sink.records(kv::AnalyticsService::FirstClient, "add_to_cart");
    // The sink and the query live on this test's stack, so the shared pointers must be cleared
    // before it returns. This comes ahead of the ASSERT below, which would leave the function
    // early. The records in carts stay readable, since the sink itself still exists.
    kv::Analytics::setSink(nullptr);
    kv::Analytics::setQuery(nullptr);
    kv::Analytics::resetState();
    ASSERT_EQ(carts.size(), 1u);
    EXPECT_EQ(std::get<kv::AnalyticsDictionary>(*carts[0]->find("attributes")),
              (kv::AnalyticsDictionary{{"Reason", "Gems planned to buy (Resource Bar)"}}));
    EXPECT_EQ(services.count("tab 0"), 2);
}

}  // namespace

namespace {

// The server's unread count joins the badge when it changes; the inbox's tap
// tells the server of the opening only while that count is not zero, and a
// count cleared by the inbox's close stays cleared until the server sends
// another.
TEST_F(ResourceBar, TheServersInboxCountShowsAndItsTapReportsTheOpening)
{
    services.bars.tutorialNextStep = 40;
    kv::barRequests().inboxLocal = 3;
    services.serverUnread = 2;
    // update notices the server's count of 2 and adds it to the 3 local ones, which gives the 5 on
    // the badge.
    bar.update(0.016f);
    EXPECT_FALSE(hidden("INBOX_NOTIFICAT"));
    EXPECT_EQ(text("INBOX_NUMBER"), "5");
    f::UINode* inbox = find("INBOX_NODE");
    ASSERT_NE(inbox, nullptr);
    inbox->getListener()->invoke(inbox, f::UIFunctorBase::Up, nullptr);
    EXPECT_EQ(services.count("inbox opened"), 1);
    EXPECT_TRUE(services.called("push 27 1"));

    // The inbox closed: both counts cleared, the server's old count ignored.
    kv::barRequests().inboxLocal = 0;
    // serverUnread stays at 2 while the badge's own copy goes to 0. Since 2 is the value seen
    // before, the next update must not copy it in again, or the badge would return right after the
    // inbox closed.
    kv::barRequests().inboxServer = 0;
    kv::barRequests().inbox = true;
    bar.update(0.016f);
    EXPECT_TRUE(hidden("INBOX_NOTIFICAT"));
    // The menu still opens with nothing unread, but the count of reports stays at the 1 from the
    // first tap.
    inbox->getListener()->invoke(inbox, f::UIFunctorBase::Up, nullptr);
    EXPECT_EQ(services.count("inbox opened"), 1) << "nothing unread on the server";

    // Going from 2 to 1 is a change, even though the number is smaller, so it is taken over: 0
    // local and 1 from the server show "1".
    services.serverUnread = 1;
    bar.update(0.016f);
    EXPECT_EQ(text("INBOX_NUMBER"), "1");
}

}  // namespace
