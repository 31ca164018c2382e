// The menu tutorial guide's decisions on a hub it reads through a fake view:
// which bubble opens when, and when a step is done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/guide/TutorialGuide.h"

namespace {

using kv::TutorialGuide;

// Plays the hub for the tutorial guide: the fields are the answers the guide reads, and its
// reactions come back as text lines in calls. The fake is not passive, since showing or closing a
// bubble, popping a state and selecting a tab change what the guide reads on its next update. A
// test sets the fields, calls run with a step number and counts matching lines. The guide's own
// progress is kept outside the hub, so tests that play several steps from scratch clear it as well
// as replacing the hub.
class FakeHub : public TutorialGuide::View {
public:
    int32_t top = TutorialGuide::HubState;
    // States lying over the hub, the last one on top; while it is empty, topState answers with
    // top.
    std::vector<int32_t> stack;
    bool moving = false;
    int32_t currentTab = TutorialGuide::MainTab;
    // Answers settled, idle and resting alike, so the three cannot differ in these tests.
    bool isSettled = true;
    int32_t waiting = 0, unlocking = 0, unlocked = 0;
    int32_t deck = 8;
    int32_t battleCount = 1;
    int32_t tutorialVariant = 0;
    bool named = true;
    int32_t unitLevel = 0;
    bool picked = false;
    bool swapping = false;
    int32_t menuUnit = -1;
    bool useShown = false;
    // Keeps the id of the last bubble shown or prepared; closing or popping does not reset it.
    int32_t bubble = -1;
    std::vector<std::string> calls;

    bool open(int32_t state) const
    {
        for (int32_t id : stack)
            if (id == state)
                return true;
        return false;
    }
    int32_t topState() override { return stack.empty() ? top : stack.back(); }
    bool onStack(int32_t state) override { return open(state); }
    bool transitioning() override { return moving; }
    int32_t tab() override { return currentTab; }
    bool settled() override { return isSettled; }
    bool idle() override { return isSettled; }
    bool resting() override { return isSettled; }
    // Paging counts as finished at once, so a change of tab takes effect on the next update.
    bool pagedToTab() override { return true; }
    void selectTab(int32_t t) override
    {
        currentTab = t;
        calls.push_back("tab " + std::to_string(t));
    }
    void setTabsLocked(bool locked) override { calls.push_back(locked ? "lock" : "unlock"); }
    int32_t chestsWaiting() override { return waiting; }
    int32_t chestsUnlocking() override { return unlocking; }
    int32_t chestsUnlocked() override { return unlocked; }
    int32_t deckCount() override { return deck; }
    int32_t battles() override { return battleCount; }
    int32_t variant() override { return tutorialVariant; }
    bool avatarNamed() override { return named; }
    // Gives the same level for whichever card is asked about.
    int32_t deckCardLevel(int32_t) override { return unitLevel; }
    bool cardPicked() override { return picked; }
    bool swapRunning() override { return swapping; }
    int32_t cardMenuUnit() override { return menuUnit; }
    bool cardMenuUseShown() override { return useShown; }
    int32_t bubbleId() override { return bubble; }
    void showBubble(int32_t step, int32_t id, bool push) override
    {
        // The old bubble goes first, which keeps at most one on the stack. This happens for a
        // prepared bubble too, although that one is not pushed itself.
        closeBubble();
        bubble = id;
        // The line tells the two cases apart: "bubble 2 13" was pushed, "prepare 11 34" was only
        // made ready.
        calls.push_back((push ? "bubble " : "prepare ") + std::to_string(step) + " " + std::to_string(id));
        if (push)
            stack.push_back(TutorialGuide::BubbleState);
    }
    void closeBubble() override
    {
        // Searches the whole stack, since another state may lie over the bubble. It returns right
        // after the erase, which shifts the later entries, and logs nothing if no bubble was open.
        for (size_t i = 0; i < stack.size(); ++i) {
            if (stack[i] == TutorialGuide::BubbleState) {
                stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
                calls.push_back("close");
                return;
            }
        }
    }
    void popTop() override
    {
        if (!stack.empty())
            stack.pop_back();
        // Logged even when the stack was empty, and with a different word from closeBubble, so a
        // test can tell which way a bubble went.
        calls.push_back("pop");
    }
    void setBubbleTarget(int32_t value) override { calls.push_back("target " + std::to_string(value)); }
    void setBubbleMotion(int32_t mode) override { calls.push_back("motion " + std::to_string(mode)); }
    void showTip(int32_t which) override { calls.push_back("tip " + std::to_string(which)); }
    // Only recorded: the step does not move on by itself, and the test chooses the number for the
    // next run.
    void completeStep() override { calls.push_back("complete"); }

    int count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& call : calls)
            n += call == line ? 1 : 0;
        return n;
    }
    void run(int32_t step, int frames = 1)
    {
        // One update stands for one frame, so delays in the guide are measured in calls and not in
        // time.
        for (int i = 0; i < frames; ++i)
            TutorialGuide::update(*this, step);
    }
};

class TutorialGuideTest : public ::testing::Test {
protected:
    void SetUp() override { TutorialGuide::clear(); }
    void TearDown() override { TutorialGuide::clear(); }
    FakeHub hub;
};

TEST_F(TutorialGuideTest, TheUnlockConfirmationGetsItsOwnBubble)
{
    hub.waiting = 1;
    hub.run(2);
    EXPECT_EQ(hub.count("bubble 2 13"), 1);
    hub.run(2, 5);
    EXPECT_EQ(hub.count("bubble 2 13"), 1) << "once";
    // The chest's unlock confirmation opens over the hub.
    hub.stack = {TutorialGuide::ShopConfirmState};
    // Replacing the stack dropped bubble 13 and left the confirmation on top, which the guide
    // answers with bubble 14.
    hub.run(2);
    EXPECT_EQ(hub.count("bubble 2 14"), 1);
    hub.run(2, 5);
    EXPECT_EQ(hub.count("bubble 2 14"), 1);
    EXPECT_EQ(hub.count("complete"), 0);
    // Unlocked: no chest waits, the hub settles on the battle tab.
    hub.stack.clear();
    hub.waiting = 0;
    // With the stack empty, the main tab selected and no chest waiting, a single update completes
    // the step.
    hub.run(2);
    EXPECT_EQ(hub.count("complete"), 1);
}

TEST_F(TutorialGuideTest, AwayFromTheBattleTabTheEggBubbleGoes)
{
    hub.waiting = 1;
    hub.run(2);
    ASSERT_TRUE(hub.open(TutorialGuide::BubbleState));
    hub.currentTab = TutorialGuide::DeckTab;
    hub.run(2);
    EXPECT_FALSE(hub.open(TutorialGuide::BubbleState));
    // Leaving the tab removes the bubble through popTop, not closeBubble.
    EXPECT_EQ(hub.count("pop"), 1);
    // Back on the battle tab it shows again.
    hub.currentTab = TutorialGuide::MainTab;
    hub.run(2);
    // The count runs over the whole test, so 2 means one further showing after the return.
    EXPECT_EQ(hub.count("bubble 2 13"), 2);
}

TEST_F(TutorialGuideTest, TheSecondDeckStepNeedsEightCardsInVariantOneElseSeven)
{
    const struct {
        int32_t variant, deck;
        // The limit depends on the variant: seven cards finish the step in variant 0 but not in
        // variant 1, and six are too few in variant 0.
        bool done;
    } cases[] = {{1, 7, false}, {1, 8, true}, {0, 7, true}, {0, 6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("variant " + std::to_string(c.variant) + ", " + std::to_string(c.deck) + " cards");
        TutorialGuide::clear();
        hub = FakeHub();
        hub.tutorialVariant = c.variant;
        hub.deck = c.deck;
        hub.run(12);
        EXPECT_EQ(hub.count("complete"), c.done ? 1 : 0);
        if (c.done)
            EXPECT_EQ(hub.count("prepare 12 39"), 1) << "the done bubble is prepared";
        else
            EXPECT_EQ(hub.count("bubble 12 36"), 1) << "the first bubble";
    }
}

TEST_F(TutorialGuideTest, BattleStepsAskForTheNextBattleOrEndOnceEnoughWereFought)
{
    hub.battleCount = 4;
    hub.run(40);
    EXPECT_EQ(hub.count("complete"), 1) << "four battles end the last step at once";

    TutorialGuide::clear();
    hub = FakeHub();
    hub.battleCount = 2;
    // Stops one frame short of the delay: 29 updates show nothing, and the next one makes 30.
    hub.run(40, 29);
    EXPECT_EQ(hub.count("bubble 40 63"), 0);
    hub.run(40);
    EXPECT_EQ(hub.count("bubble 40 63"), 1) << "after 30 frames on the battle tab";

    TutorialGuide::clear();
    hub = FakeHub();
    hub.battleCount = 5;
    hub.run(6);
    EXPECT_EQ(hub.count("complete"), 1) << "more than four battles end any battle step";

    TutorialGuide::clear();
    hub = FakeHub();
    // With the default single battle the step stays open for all 300 frames, yet the bubble and
    // the tip must each come just once.
    hub.run(13, 300);
    EXPECT_EQ(hub.count("bubble 13 40"), 1);
    EXPECT_EQ(hub.count("tip 0"), 1);
}

TEST_F(TutorialGuideTest, PlayTakesTheTapOfTheBattleSteps)
{
    const struct {
        int32_t step;
        bool taken;
        // Three outcomes are covered: steps 6, 13 and 23 take the tap and complete, step 40 does
        // neither but still loses its bubble, and steps 5 and 50 change nothing.
        int completes;
    } cases[] = {{6, true, 1}, {13, true, 1}, {23, true, 1}, {40, false, 0}, {5, false, 0}, {50, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        hub = FakeHub();
        hub.stack = {TutorialGuide::BubbleState};
        EXPECT_EQ(TutorialGuide::onPlayTapped(hub, c.step), c.taken);
        EXPECT_EQ(hub.count("complete"), c.completes);
        // The bubble may remain only for steps 5 and 50.
        EXPECT_EQ(hub.open(TutorialGuide::BubbleState), c.step != 6 && c.step != 13 && c.step != 23 && c.step != 40);
    }
}

TEST_F(TutorialGuideTest, ARefusedPlayBringsTheNextChestHintAtOnce)
{
    hub.waiting = 1;
    hub.run(11);
    // The first update makes the hint ready without pushing it, because its wait has just begun.
    EXPECT_EQ(hub.count("prepare 11 34"), 1);
    EXPECT_EQ(hub.count("bubble 11 34"), 0);
    // Moves the guide's frame counter forward directly, which spares the test 1800 updates; the
    // very next one pushes the hint.
    TutorialGuide::setFrames(1800);
    hub.run(11);
    EXPECT_EQ(hub.count("bubble 11 34"), 1);
}

TEST_F(TutorialGuideTest, OpeningTheEggAndTheUpgradedCardEndTheirSteps)
{
    hub.unlocked = 1;
    hub.run(3);
    EXPECT_EQ(hub.count("bubble 3 16"), 1);
    hub.unlocked = 0;
    // The chest is no longer unlocked but another one is unlocking, which must hold the step open
    // until both counts are zero.
    hub.unlocking = 1;
    hub.run(3);
    EXPECT_EQ(hub.count("complete"), 0) << "waits while a chest unlocks";
    hub.unlocking = 0;
    hub.run(3);
    EXPECT_EQ(hub.count("complete"), 1);

    TutorialGuide::clear();
    hub = FakeHub();
    hub.run(5);
    // The guide runs step 5 here but shows a bubble of step 4, as the player is still on the main
    // tab.
    EXPECT_EQ(hub.count("bubble 4 18"), 1) << "the way to the deck tab";
    hub.currentTab = TutorialGuide::DeckTab;
    hub.run(5, 3);
    EXPECT_EQ(hub.count("bubble 5 23"), 1) << "on the deck tab: the card to upgrade";
    // The level rising from 0 to 1 is how the guide sees that the card was upgraded.
    hub.unitLevel = 1;
    hub.stack.clear();
    hub.run(5);
    EXPECT_EQ(hub.count("complete"), 1);
    // The closing bubble is pushed in the same update that completes the step, unlike step 12,
    // where it is only prepared.
    EXPECT_EQ(hub.count("bubble 5 25"), 1);
}

}  // namespace
