// The challenges tab on a client logic at home: its page and templates from
// the packs and recording screen services. Covers the view states around the
// event window, the lock below level 4, the play, claim and chest actions,
// the card groups, the loss stamp and the growing wins bar, and a run
// without a mode record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "foundation/data/tables/LogicSurvivalModeData.h"
#include "foundation/localisation/Localization.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/commands/home/LogicCollectChallengeChestCommand.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "screens/bars/ResourceFlyIn.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/challenges/ScreenChallenges.h"
#include "screens/main/MainNodes.h"
#include "support/logic/ClientLogicFixture.h"
#include "support/ui/MenuPacks.h"
#include "support/ui/RecordingUIHost.h"
#include "visual/menu/UINodeItemChest.h"

namespace {

// A fixed wall clock makes the server time, and so each event window built from it, the same on
// every run.
constexpr int64_t kWallClock = 1700000000;

// The fixture puts the real page layout under a live screen and replaces the services, the
// animations and the UI host by members of its own. A test shapes the run with setRun, calls
// show() to have the page built, then reads nodes by name, presses them and looks at what services
// and session recorded.
class ScreenChallengesTest : public clienttest::ClientLogicTest {
protected:
    static void SetUpTestSuite() { uitest::openMenuPacksWithDefs(); }
    static void TearDownTestSuite() { uitest::closeMenuPacksWithDefs(); }
    void SetUp() override
    {
        // The base set-up has to come first, since the clock reading and the run below use its
        // logic and home.
        clienttest::ClientLogicTest::SetUp();
        f::setScreenSize(1334, 750, 1.0f);
        kv::webProfile().flags = 0;
        kv::resourceFlyIn().challengesTabDirty = false;
        platform.unixSeconds = kWallClock;
        // Read only after the platform's clock is set, because the server time depends on it. Each
        // window in the tests is given relative to this value.
        now = logic.getServerSeconds();
        services.logic = &logic;
        services.anims = &anims;
        kv::setScreenServices(&services);
        f::setUIHost(&host);
        std::string error;
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/screen/challenges.txt", &root, true, &error)) << error;
        page = root.findChild("SCREEN4", true);
        ASSERT_NE(page, nullptr);
        screen = std::make_unique<kv::ScreenChallenges>();
        screen->loadIntoParent(page, 1.0f);
        // A run of the first mode, opened an hour ago for three days.
        setRun(0, 0, now - 3600, now + 3 * 86400);
        // One level above the lock, so tests that don't touch the level see the play parts.
        avatar()->setExpLevel(5);
    }
    void TearDown() override
    {
        // The screen lets go of its nodes while the page still exists, and only then are the nodes
        // removed and the deferred work run. The global services and host pointers are cleared
        // last, as they point into this fixture, which dies after the test.
        screen->unload();
        screen.reset();
        root.removeAllChildren(true, true);
        f::UINode::processDeferred();
        kv::setScreenServices(nullptr);
        f::setUIHost(nullptr);
        kv::resourceFlyIn().challengesTabDirty = false;
        clienttest::ClientLogicTest::TearDown();
    }

    LogicSurvivalProgress* run() { return clientHome()->getSurvivalProgress(); }
    LogicClientAvatar* avatar() { return clientHome()->getAvatar(); }
    // Starts from a reset record each time, so earlier wins, losses or a collected chest don't
    // carry over into a case. Results go in one by one, wins first: setRun(6, 1, ...) records six
    // wins and then one loss. A collected chest must be flagged after this call.
    void setRun(int32_t wins, int32_t losses, int64_t start, int64_t end, int32_t mode = 0)
    {
        LogicSurvivalProgress* progress = run();
        progress->reset();
        // The play test finds this id again in its event text as "EventID=7".
        progress->setActiveId(7);
        progress->tick(nullptr);
        progress->setModeIndex(mode);
        // The record keeps 32-bit seconds, so a window must end no later than 2147483647 to
        // survive the cast.
        progress->setEventWindow(static_cast<int32_t>(start), static_cast<int32_t>(end));
        for (int32_t i = 0; i < wins; ++i) {
            progress->addResult(nullptr, 1);
        }
        for (int32_t i = 0; i < losses; ++i) {
            progress->addResult(nullptr, -1);
        }
    }
    // The first update builds; a fresh enter asks for the refresh.
    void show()
    {
        screen->enter(false);
        screen->update(1.0f / 60.0f);
        // Drops the calls made while building, so a test sees just those its own actions cause.
        // Commands in session.sent are left alone.
        services.calls.clear();
    }
    // Looks the node up afresh on every call and gives null when it is absent. Tests ask again
    // after a change of view rather than keep a pointer, since the panel may have been replaced.
    f::UINode* node(const char* name) const { return page->findChild(name, false); }
    // False for a missing node as well as for a hidden one. Where the difference matters, tests
    // check node() itself.
    bool visible(const char* name) const
    {
        const f::UINode* found = node(name);
        return found != nullptr && kv::mainnodes::shown(found);
    }
    std::string text(const char* name) const { return kv::mainnodes::textOf(node(name)); }
    // Calls the listener directly, with no hit test and no look at visibility, so a hidden button
    // can be pressed too. A failed ASSERT leaves only this helper and the test goes on.
    void press(const char* name)
    {
        f::UINode* found = node(name);
        ASSERT_NE(found, nullptr) << name;
        ASSERT_NE(found->getListener(), nullptr) << name;
        found->getListener()->invoke(found, f::UIFunctorBase::Up, nullptr);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            screen->update(1.0f / 60.0f);
        }
    }

    kv::RecordingScreenServices services;
    f::UIAnimList anims;
    uitest::RecordingUIHost host;
    f::UINode root;
    // Not owned: the page belongs to the tree under root and is gone once TearDown empties it.
    f::UINode* page = nullptr;
    std::unique_ptr<kv::ScreenChallenges> screen;
    // The server's clock (the home keeps an offset to the wall clock).
    int64_t now = 0;
};

TEST_F(ScreenChallengesTest, ViewStateFollowsTheWindowAndTheClaim)
{
    struct Case {
        int64_t start, end;
        bool claimed;
        int32_t view;
        bool timerShown;
        const char* panel;
    };
    // Running needs the clock strictly inside the window: now - 10 to now + 10 runs, while a start
    // or an end equal to now gives Waiting without a timer. A start 500 seconds ahead is also
    // Waiting, but with the timer.
    const Case cases[] = {
        {now - 10, now + 10, false, kv::ScreenChallenges::Running, true, "ITEM_PVP"},
        {now - 10, now + 10, true, kv::ScreenChallenges::Finished, true, "WAIT_PVP"},
        {now + 500, now + 900, false, kv::ScreenChallenges::Waiting, true, "WAIT_PVP"},
        // The start second itself counts as over, the timer hidden.
        {now, now + 900, false, kv::ScreenChallenges::Waiting, false, "WAIT_PVP"},
        {now - 900, now, false, kv::ScreenChallenges::Waiting, false, "WAIT_PVP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start - now) + " " + std::to_string(c.end - now));
        // Reloading gives each case an empty page. Four cases in a row expect WAIT_PVP, and a
        // panel left from the case before would pass the check.
        screen->unload();
        screen->loadIntoParent(page, 1.0f);
        setRun(c.claimed ? 10 : 0, 0, c.start, c.end);
        run()->setChestCollected(c.claimed);
        show();
        EXPECT_EQ(screen->viewState(), c.view);
        ASSERT_NE(node(c.panel), nullptr);
        ASSERT_NE(node("TIMER"), nullptr);
        // The timer is shown or hidden through its parent, so that node is the one to check.
        EXPECT_EQ(kv::mainnodes::shown(node("TIMER")->getParent()), c.timerShown);
    }
}

TEST_F(ScreenChallengesTest, WaitingAndFinishedPanelsNameTheirTimer)
{
    setRun(0, 0, now + 600, now + 1200);
    show();
    EXPECT_EQ(text("TIMER_HEADER"), kv::Localization::getTextByIndex(1895).c_str());
    EXPECT_FALSE(text("TIMER").empty());

    screen->unload();
    screen->loadIntoParent(page, 1.0f);
    // The window is still open here; it is the ten wins with the chest collected that turn the
    // view to Finished and change the header text from 1895 to 1900.
    setRun(10, 0, now - 600, now + 1200);
    run()->setChestCollected(true);
    show();
    EXPECT_EQ(text("TIMER_HEADER"), kv::Localization::getTextByIndex(1900).c_str());
    EXPECT_EQ(text("NAME"), kv::Localization::getText("TID_SURVIVAL_CLASSIC"));
}

TEST_F(ScreenChallengesTest, BelowLevelFourTheLockReplacesThePlayParts)
{
    // Six wins and a loss give the bar and the loss marks something to show, so their absence
    // below comes from the lock alone.
    setRun(6, 1, now - 600, now + 1200);
    avatar()->setExpLevel(3);
    show();
    EXPECT_TRUE(visible("LOCK"));
    EXPECT_EQ(text("LOCKED_TXT"), "Unlocks at level 4");
    for (const char* name : {"FRAXLE", "CLAIM", "LOSSES", "LOSSES_0", "PROGRESS_BG", "PROGRESS_BGGLOW",
                             "PROGRESS_HEADER", "PROGRESS_BAR", "PROGRESS_NODE"})
        EXPECT_FALSE(visible(name)) << name;

    avatar()->setExpLevel(4);
    // The refresh is taken up by the next update, so one frame is enough. Level 4 itself already
    // unlocks.
    screen->flagRefresh();
    frames(1);
    EXPECT_TRUE(visible("FRAXLE"));
    EXPECT_FALSE(visible("LOCK"));
    EXPECT_TRUE(visible("LOSSES"));
    EXPECT_TRUE(visible("PROGRESS_BAR"));
}

TEST_F(ScreenChallengesTest, TenUnclaimedWinsOfferTheClaimWithASpinningChest)
{
    setRun(10, 1, now - 600, now + 1200);
    show();
    EXPECT_TRUE(visible("CLAIM"));
    EXPECT_FALSE(visible("FRAXLE"));
    EXPECT_TRUE(visible("LEADER1"));
    EXPECT_FALSE(visible("LEADER0"));
    EXPECT_EQ(text("TEXT"), kv::Localization::getTextByIndex(1903).c_str());
    ASSERT_NE(screen->chest(), nullptr);
    EXPECT_FALSE(screen->chest()->active());
    // Ten of ten wins is a progress of 1, and the bar has its full width for the same reason.
    EXPECT_FLOAT_EQ(screen->chest()->progress(), 1.0f);
    EXPECT_FLOAT_EQ(node("PROGRESS_BAR")->w, screen->barFullWidth());

    // Play does nothing here; the claim sends the command.
    press("FRAXLE");
    EXPECT_TRUE(services.calls.empty());
    press("CLAIM");
    EXPECT_EQ(services.calls, std::vector<std::string>{"sound 138"});
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0]->getType(), LogicCollectChallengeChestCommand().getCommandType());

    // Once claimed the finished panel follows.
    run()->setChestCollected(true);
    // No tick runs the command here, so the test has set the flag by hand. The update notices the
    // claim by itself, without flagRefresh or a new enter.
    frames(1);
    EXPECT_EQ(screen->viewState(), kv::ScreenChallenges::Finished);
    EXPECT_NE(node("WAIT_PVP"), nullptr);
}

TEST_F(ScreenChallengesTest, PlayAndChestActionsByRun)
{
    struct Case {
        int32_t wins, losses;
        std::vector<std::string> calls;
    };
    // Three losses end a run, so 2-3 opens screen 56 instead of a battle. 9-2 is one result short
    // of either end and still plays, and ten wins leave nothing to play.
    const Case cases[] = {
        {3, 1, {"event PVP Challenge Entered Matchmaking EventID=7", "battle 5"}},
        {9, 2, {"event PVP Challenge Entered Matchmaking EventID=7", "battle 5"}},
        {2, 3, {"push 56 1"}},
        {10, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wins) + "-" + std::to_string(c.losses));
        setRun(c.wins, c.losses, now - 600, now + 1200);
        show();
        press("FRAXLE");
        EXPECT_EQ(services.calls, c.calls);
    }
    // A chest tap before ten wins shows the chest's contents.
    setRun(4, 0, now - 600, now + 1200);
    show();
    press("PVPEGG");
    EXPECT_TRUE(session.sent.empty());
    // The contents must be prepared before the screen is pushed, and the comparison below checks
    // that order too.
    const std::string preview = "prepare 26 mode 102 kind 10 type 12 arena 9 boost 0 " +
                                std::string(kv::Localization::getTextByIndex(1890).c_str());
    EXPECT_EQ(services.calls, (std::vector<std::string>{preview, "push 26 1"}));
}

TEST_F(ScreenChallengesTest, TheModesCardCountKeepsOneCardGroup)
{
    // The record is shared table data, so the test edits it in place and has to put it back for
    // the tests after it.
    LogicSurvivalModeData& mode = const_cast<LogicSurvivalModeData&>(*run()->getModeData());
    const LogicSurvivalModeData saved = mode;
    mode.m_deck[1] = -1;
    mode.m_deck[3] = -1;
    show();
    // Restored straight after the build has read it and before any check, so a failing check can't
    // leave the table changed.
    mode = saved;
    for (int32_t k = 0; k <= 4; ++k) {
        const std::string group = "N_CARDS" + std::to_string(k);
        // The groups that don't fit are taken off the page, not just hidden, hence the test for
        // null.
        EXPECT_EQ(node(group.c_str()) != nullptr, k == 2) << group;
    }
    EXPECT_NE(node("N_CARDS2")->findChild("CARD1", false), nullptr);
}

TEST_F(ScreenChallengesTest, ALossStampsInAndAWinGrowsTheBar)
{
    setRun(3, 1, now - 600, now + 1200);
    show();
    EXPECT_EQ(screen->shownLosses(), 1);
    const float full = screen->barFullWidth();
    EXPECT_NEAR(node("PROGRESS_BAR")->w, 0.3f * full, 0.01f);

    // A loss: mark 1 stamps in over 1/4.5 s.
    run()->addResult(nullptr, -1);
    // The fly-in's dirty flag is a second way to ask for the refresh, next to flagRefresh used for
    // the win below.
    kv::resourceFlyIn().challengesTabDirty = true;
    frames(2);
    EXPECT_EQ(screen->animatedLoss(), 1);
    EXPECT_EQ(screen->shownLosses(), 1);
    EXPECT_TRUE(visible("LOSSES_1") && kv::mainnodes::shown(node("LOSSES_1")->findChild("CHECK", false)));
    EXPECT_GT(node("LOSSES_1")->findChild("CHECK", false)->scale, 2.0f);
    // 1/4.5 s is 13.3 frames, so the stamp needs fourteen steps. It is still running after
    // fourteen frames and ends on the fifteenth, as the change is picked up first. Only then do
    // the shown losses go from 1 to 2 and the sound play.
    frames(12);
    EXPECT_EQ(screen->animatedLoss(), 1);
    EXPECT_FALSE(services.called("sound 141"));
    frames(1);
    EXPECT_EQ(screen->animatedLoss(), -1);
    EXPECT_EQ(screen->shownLosses(), 2);
    EXPECT_EQ(services.count("sound 141"), 1);

    // A win: the bar grows from three tenths to four over 1/3 s.
    run()->addResult(nullptr, 1);
    screen->flagRefresh();
    // 1/3 s is twenty frames, so ten of them leave the bar about halfway, with a margin of one
    // unit to either end. Eleven more carry it past the end.
    frames(10);
    const float mid = node("PROGRESS_BAR")->w;
    EXPECT_GT(mid, 0.3f * full + 1.0f);
    EXPECT_LT(mid, 0.4f * full - 1.0f);
    frames(11);
    EXPECT_NEAR(node("PROGRESS_BAR")->w, 0.4f * full, 0.01f);
    EXPECT_EQ(screen->shownWins(), 4);
    EXPECT_EQ(services.count("sound 140"), 1);
    EXPECT_EQ(text("PROGRESS_VALUE"), "4/10");
}

TEST_F(ScreenChallengesTest, ARunWithoutAModeWaitsAndPlaysNothing)
{
    // Mode index 5 has no record. The window is open, yet the waiting panel comes up and no play
    // parts are built.
    setRun(2, 3, now - 600, now + 1200, 5);
    show();
    ASSERT_NE(node("WAIT_PVP"), nullptr);
    EXPECT_EQ(node("ITEM_PVP"), nullptr);
    EXPECT_EQ(node("FRAXLE"), nullptr);
    EXPECT_EQ(screen->chest(), nullptr);
    // With no buttons to press, the handlers are called directly. Three losses would open screen
    // 56 if the run had a mode.
    screen->onPlay(nullptr, f::UIFunctorBase::Up, nullptr);
    screen->onClaim(nullptr, f::UIFunctorBase::Up, nullptr);
    EXPECT_TRUE(services.calls.empty());
    EXPECT_TRUE(session.sent.empty());
}

TEST_F(ScreenChallengesTest, RulesOfPictureAndName)
{
    // Index 15 still has a frame of its own, while 16 and -1 fall back to 221, the frame index 1
    // also uses.
    const std::pair<int32_t, int32_t> frames[] = {{0, 230}, {1, 221}, {5, 235}, {15, 233}, {16, 221}, {-1, 221}};
    for (const auto& [index, frame] : frames)
        EXPECT_EQ(kv::ScreenChallenges::eventPictureFrame(index), frame) << index;

    LogicSurvivalModeData mode;
    mode.m_name = String("TID_SURVIVAL_SUDDEN");
    // The empty place 0 is skipped, so the name in the text comes from card 12 in place 1.
    mode.m_deck[0] = -1;
    mode.m_deck[1] = 12;
    EXPECT_EQ(kv::ScreenChallenges::modeName(mode), "Card12 Sudden Death");
    // Without a card the "%s" stays.
    mode.m_deck[1] = -1;
    EXPECT_EQ(kv::ScreenChallenges::modeName(mode), "%s Sudden Death");
}

}  // namespace
