// The hub's flag steps: the popup order, the battle request, the tutorial
// and name checks, the arena show and the home's toasts.
#include "menus/hub/StateMain.h"

#include "menus/account/StateMenuAccountAlreadyBound.h"

#include "menus/MenuTestSupport.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/bars/ResourceFlyIn.h"

namespace {

using kv::StateMain;
namespace hubflags = kv::hubflags;

// The calls but the guide's and the device token's, which come every frame.
std::vector<std::string> acted(const std::vector<std::string>& calls)
{
    // Keeps the order of the calls, so tests can compare the whole sequence. "device token" must
    // match exactly, while rfind with position 0 tests only the start: "guide 11" is dropped, but
    // a call with "guide " further in would stay.
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        if (call != "device token" && call.rfind("guide ", 0) != 0) {
            kept.push_back(call);
        }
    }
    return kept;
}

// Starts each test from a settled hub with empty call lists, so a test may compare everything
// recorded since with an exact list.
class HubDispatch : public menutest::HubFixture {
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        // The load's start-up requests go first.
        frames(3);
        // Has to follow the three frames: cleared any earlier, the start-up requests would show up
        // in the tests' exact call lists.
        services.calls.clear();
        log.clear();
    }
    // Closes whatever popup is on top (once its push finished), noting it.
    std::vector<int32_t> openedPopups(int32_t count)
    {
        std::vector<int32_t> opened;
        // The limit of 2000 frames turns a popup that never opens into a list that is too short,
        // and so a failed comparison instead of an endless loop.
        for (int i = 0; i < 2000 && static_cast<int32_t>(opened.size()) < count; ++i) {
            frames(1);
            if (!f::StateMachine::isTransitioning() && f::StateMachine::topStateId() != StateMain::Id) {
                opened.push_back(f::StateMachine::topStateId());
                // The popup has to go before the hub can open the next one, so the list shows the
                // order in which the hub picks them.
                f::StateMachine::pop();
            }
        }
        return opened;
    }
};

TEST_F(HubDispatch, PopupsOpenOneAtATimeInTheirOrder)
{
    services.donations = 1;
    services.reminder = true;
    // The bits are raised in one go, so the order of ids below can come only from the hub. In that
    // order they are already bound (60), donations (12), friendly challenge (59), level up (11)
    // and reminder (61).
    hubflags::raise(hubflags::AlreadyBound | hubflags::Donations | hubflags::FriendlyChallenge | hubflags::LevelUp |
                    hubflags::Reminder);
    EXPECT_EQ(openedPopups(5), (std::vector<int32_t>{60, 12, 59, 11, 61}));
    EXPECT_EQ(hubflags::refresh() & 0x52000090u, 0u) << "each consumed bit is cleared";
    EXPECT_TRUE(services.called("level up 1"));
}

// One conflict, one question: the game server's already-bound popup waits
// while the user API's check of the same sign-in is out, and opens only when
// the conflict that check found names another account than the one it holds.
TEST_F(HubDispatch, TheAlreadyBoundPopupWaitsForTheCheckAndYieldsToItsConflict)
{
    struct Case {
        const char* name;
        const char* conflictAccount;
        bool opens;
    };
    // The account set below has the parts 0 and 4321, which the conflict writes as "0-4321". Only
    // that exact match holds the popup back; an empty conflict counts as no match, so the popup
    // opens.
    const Case cases[] = {{"no conflict", "", true}, {"another account's conflict", "0-9", true},
                          {"the same account's conflict", "0-4321", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::StateMenuAccountAlreadyBound::setAccountData(0, 4321, "token", "Other", 100, "", 5, 1);
        services.conflict.userId = c.conflictAccount;
        services.checkPending = true;
        hubflags::raise(hubflags::AlreadyBound);
        frames(30);
        EXPECT_EQ(f::StateMachine::topStateId(), StateMain::Id);
        EXPECT_NE(hubflags::refresh() & hubflags::AlreadyBound, 0u) << "the bit waits for the check";
        services.checkPending = false;
        if (c.opens) {
            EXPECT_EQ(openedPopups(1), (std::vector<int32_t>{60}));
        } else {
            // There is no popup to wait for here, so the test gives the hub 30 frames in which it
            // could wrongly open one.
            frames(30);
            EXPECT_EQ(f::StateMachine::topStateId(), StateMain::Id);
        }
        // Holds for the matching account too: the bit is used up though nothing opened, so the
        // popup does not come back later.
        EXPECT_EQ(hubflags::refresh() & hubflags::AlreadyBound, 0u);
    }
    services.conflict = {};
}

TEST_F(HubDispatch, ALevelUpWaitsForFlyingRewardsButNotTheOthers)
{
    services.flying = true;
    services.donations = 1;
    hubflags::raise(hubflags::LevelUp | hubflags::Donations);
    EXPECT_EQ(openedPopups(1), (std::vector<int32_t>{12}));
    // Popup 12 is closed by now, so only the flying rewards can be holding the level up back.
    frames(30);
    EXPECT_EQ(f::StateMachine::topStateId(), StateMain::Id);
    EXPECT_NE(hubflags::refresh() & hubflags::LevelUp, 0u) << "the bit waits";
    services.flying = false;
    EXPECT_EQ(openedPopups(1), (std::vector<int32_t>{11}));
}

// The bit is cleared even though nothing opens, so a record that arrives later needs the bit
// raised again.
TEST_F(HubDispatch, DonationsWithoutARecordOpenNothing)
{
    hubflags::raise(hubflags::Donations);
    frames(30);
    EXPECT_EQ(f::StateMachine::topStateId(), StateMain::Id);
    EXPECT_EQ(hubflags::refresh() & hubflags::Donations, 0u);
}

TEST_F(HubDispatch, NothingOpensDuringATransitionOrTheArenaShow)
{
    hubflags::raise(hubflags::AlreadyBound);
    f::StateMachine::requestPush(13, 1);
    frames(1);
    ASSERT_TRUE(f::StateMachine::isTransitioning());
    EXPECT_NE(hubflags::refresh() & hubflags::AlreadyBound, 0u) << "the bit waits out the transition";
    // Lets the requested push finish, so that the pop removes state 13 and the hub is on top for
    // the second half.
    frames(40);
    f::StateMachine::pop();
    log.clear();

    hub->noteArenaRise(3, 4);
    // A noted rise starts its show when the hub is entered, hence the exit and enter before the
    // phase is checked.
    hub->exit(false);
    hub->enter(true);
    ASSERT_EQ(hub->arenaPhase(), 1);
    hubflags::raise(hubflags::AlreadyBound);
    frames(60);
    EXPECT_EQ(f::StateMachine::topStateId(), StateMain::Id);
    EXPECT_NE(hubflags::refresh() & hubflags::AlreadyBound, 0u);
}

TEST_F(HubDispatch, TwoPlayTapsWithinAQuarterSecondStartOneSearch)
{
    hub->requestBattle(0);
    // Six frames are 0.1 s at 60 frames a second, well inside the quarter second.
    frames(6);
    hub->requestBattle(0);
    EXPECT_EQ(services.count("sound 131"), 2) << "the second tap only sounds";
    ASSERT_TRUE(framesUntil([&] { return services.called("matchmaking 0 0"); }, 30));
    // Runs on past the first search, so that a second one, merely delayed, would be counted too.
    frames(30);
    EXPECT_EQ(services.count("matchmaking 0 0"), 1);
    EXPECT_EQ(acted(services.calls), (std::vector<std::string>{"sound 131", "sound 131", "battle type 0",
                                                               "chest slots", "next mode 0", "matchmaking 0 0"}));
}

TEST_F(HubDispatch, SevenCardsShowTheToastAndStartNothing)
{
    services.deckCards = 7;
    hub->requestBattle(0);
    frames(30);
    // -1 means that no battle is waiting. The deck is checked before the tap's sound, so a refusal
    // is heard by no "sound 131".
    EXPECT_EQ(hub->pendingBattle(), -1);
    EXPECT_FALSE(services.called("sound 131"));
    ASSERT_EQ(services.toasts.size(), 1u);
    EXPECT_EQ(services.toasts[0].text, kv::Localization::getTextByIndex(1784).c_str());
    services.home = false;
    hub->requestBattle(0);
    EXPECT_EQ(services.toasts.size(), 1u) << "without a home nothing at all";
}

TEST_F(HubDispatch, EachCodeOpensItsSearch)
{
    // Codes 2, 3 and 4 ask for the same search, but 3 cancels it at once. Only 0 and 5 look at the
    // chest slots first, and 6 starts nothing yet still leaves no battle pending.
    const struct {
        int32_t code;
        std::vector<std::string> calls;
    } cases[] = {
        {0, {"battle type 0", "chest slots", "next mode 0", "matchmaking 0 0"}},
        {1, {"battle type 1", "next mode 0", "matchmaking 1 4"}},
        {2, {"battle type 1", "next mode 0", "matchmaking 1 5"}},
        {3, {"battle type 1", "next mode 0", "matchmaking 1 5", "cancel matchmaking"}},
        {4, {"battle type 1", "next mode 0", "matchmaking 1 5"}},
        {5, {"battle type 2", "chest slots", "next mode 0", "matchmaking 2 2"}},
        {6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        hub->requestBattle(c.code);
        // Drops the sound made by the request itself. The search follows after the short delay,
        // which the 20 frames (a third of a second) outlast.
        services.calls.clear();
        frames(20);
        EXPECT_EQ(acted(services.calls), c.calls);
        EXPECT_EQ(hub->pendingBattle(), -1);
    }
}

TEST_F(HubDispatch, TheNameEntryGoesBeforeChestRewardAndSeasonEnd)
{
    services.step = 32;
    services.nameEmpty = true;
    services.chestPending = true;
    services.popups = hubflags::PopupSeasonEnd;
    EXPECT_EQ(openedPopups(1), (std::vector<int32_t>{4}));
    services.nameEmpty = false;
    // With the chest reward withdrawn as well, the season end is the only one left to open.
    services.chestPending = false;
    EXPECT_EQ(openedPopups(1), (std::vector<int32_t>{63}));
    EXPECT_EQ(services.popups, 0u);
}

// A chest reward with the hub not in the stack pops nothing (popping "until
// the top is the hub" would never end: the last state is never popped).
TEST_F(HubDispatch, AChestRewardPopsDownToTheHubOnlyWhenItIsStacked)
{
    f::StateMachine::push(13, 1);
    f::StateMachine::push(14, 1);
    services.chestPending = true;
    // Called directly because states 13 and 14 cover the hub. Both are popped, leaving a stack of
    // one, and the chest reward (5) is then pending.
    hub->runFlagSteps(kFrame);
    EXPECT_EQ(f::StateMachine::stackCount(), 1);
    EXPECT_EQ(f::StateMachine::pendingId(), 5);
    frames(40);
    f::StateMachine::pop();
    // Takes the hub out of the stack: state 34 stands in its place with 13 above it, so the count
    // of two below must not change.
    f::StateMachine::replace(34);
    f::StateMachine::push(13, 1);
    ASSERT_LT(f::StateMachine::findInStack(StateMain::Id), 0);
    hub->runFlagSteps(kFrame);
    EXPECT_EQ(f::StateMachine::stackCount(), 2) << "nothing popped";
}

TEST_F(HubDispatch, TheTutorialStepsComeFirst)
{
    services.expectedStep = 12;
    services.step = 11;
    services.nextStep = 11;
    hubflags::raise(hubflags::AlreadyBound);
    frames(10);
    EXPECT_TRUE(services.calls.empty()) << "the home has not reached the expected step";
    // Lifts the wait for the home. With the tutorial not complete, the next frame takes the
    // tutorial's path and the raised already-bound bit opens nothing.
    services.expectedStep = 0;
    services.complete = false;
    services.battleNext = true;
    frames(1);
    // Compared without acted(): the guide's call is part of the expected order, and no "device
    // token" follows, so the frame ends with the tutorial step.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"guide 11", "tutorial battle"}));
    EXPECT_EQ(f::StateMachine::topStateId(), 29);
    f::StateMachine::pop();
    services.calls.clear();
    services.battleNext = false;
    services.battles = 5;
    frames(1);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"guide 11", "complete step"}));
}

TEST_F(HubDispatch, AnAccountCollisionReplacesOrPushes)
{
    services.collision = 3;
    frames(1);
    EXPECT_EQ(f::StateMachine::pendingId(), 36);
    // Lets the change to state 36 finish, so that the pop brings the hub back to handle the second
    // collision.
    frames(40);
    f::StateMachine::pop();
    services.collision = 6;
    frames(1);
    EXPECT_EQ(f::StateMachine::pendingId(), 34);
    EXPECT_EQ(services.collision, 0);
}

TEST_F(HubDispatch, TheArenaShowRunsItsPhases)
{
    hub->noteArenaRise(3, 4);
    hub->exit(false);
    hub->enter(true);
    ASSERT_EQ(hub->arenaPhase(), 1);
    EXPECT_TRUE(services.called("event Reached Land 4"));
    services.calls.clear();
    // 1 s: the sounds and the toast; 3 s: the white fade and the new background.
    frames(61);
    // The list is exact, so the show's first second makes no guide or device token calls either.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"sound 140", "sound 176",
                                                        std::string("toast ") + kv::Localization::getTextByIndex(957).c_str()}));
    // Three seconds are 180 frames; the extra one carries the timer past its limit.
    frames(181);
    EXPECT_TRUE(services.fade);
    EXPECT_TRUE(services.called("background 4"));
    EXPECT_TRUE(services.called("sound 175"));
    // 60 of the fade's 120 frames leave half the white. One frame changes it by about 0.008, so
    // the tolerance allows for two frames of rounding.
    frames(60);
    EXPECT_NEAR(services.fadeAlpha, 0.5f, 0.02f) << "the white fades out over 2 s";
    // 122 frames in all, just past the end of the fade.
    frames(62);
    EXPECT_FALSE(services.fade);
    // 1 s later the arena info; the show waits for it to close.
    frames(62);
    EXPECT_TRUE(services.called("arena info 4"));
    EXPECT_EQ(f::StateMachine::topStateId(), 9);
    f::StateMachine::pop();
    frames(2);
    EXPECT_EQ(hub->arenaPhase(), 6);
    services.calls.clear();
    // Phase 0 means that no show is running; the 400 frames only bound the wait.
    ASSERT_TRUE(framesUntil([&] { return hub->arenaPhase() == 0; }, 400));
    EXPECT_GE(services.count("sound 149"), 20);
}

TEST_F(HubDispatch, ArenasAboveTwentyAreReportedWithoutAShow)
{
    // The second number is the arena reached: 99 becomes 21, which is reported as the hub is
    // entered but starts no phase.
    hub->noteArenaRise(20, 99);
    hub->exit(false);
    hub->enter(true);
    EXPECT_EQ(hub->arenaPhase(), 0);
    EXPECT_TRUE(services.called("event Reached Land 21")) << "clamped to the last arena";
}

TEST_F(HubDispatch, NamesEnterTheToastsAfterTheMarkupIsConverted)
{
    hubflags::raise(hubflags::StreamArrived);
    // Card 2, three of them. The name goes in after the tags are converted; the other way round, a
    // player could colour the toast through the name.
    hub->onCardsReceived("[C1]Eve", 2, 3);
    ASSERT_EQ(services.toasts.size(), 1u);
    const std::string& text = services.toasts[0].text;
    EXPECT_NE(text.find("[C1]Eve"), std::string::npos) << "the name's codes stay plain text";
    EXPECT_EQ(text.find("[C4]"), std::string::npos) << "the card's colour tag is converted";
    EXPECT_NE(text.find("+3"), std::string::npos);
    EXPECT_NE(text.find("Card2"), std::string::npos);
    EXPECT_TRUE(services.called("haptic 1"));
    EXPECT_EQ(services.popups & 0x2u, 0x2u);

    hub->onCardsReceived("Eve", 1000, 3);
    hub->onCardsReceived("Eve", 2, 0);
    EXPECT_EQ(services.toasts.size(), 1u) << "an unknown card or no cards: nothing";

    // Through the home's listener the bits are raised already: the toast alone.
    services.popups = 0;
    // The last number is the rarity: 4 is refused, 0 is accepted.
    hub->showCardsToast("Eve", 2, 1, 4);
    EXPECT_EQ(services.toasts.size(), 1u) << "no such rarity";
    hub->showCardsToast("Eve", 2, 1, 0);
    ASSERT_EQ(services.toasts.size(), 2u);
    EXPECT_EQ(services.popups, 0u);
    // Takes the accepted card toast off again, so the next toast is at index 1.
    services.toasts.pop_back();

    hub->showSocialNameToast("[I1]Bob");
    ASSERT_EQ(services.toasts.size(), 2u);
    EXPECT_EQ(services.toasts[1].text, "[I1]Bob says hi");
}

// Gold that arrives pulses its counter; with the best-value bit (the home
// replayed) the best shown value rises first, so what is already there
// pulses nothing.
TEST_F(HubDispatch, TheBestValueBitTakesThePulseOfWhatIsAlreadyShown)
{
    services.bars.present = true;
    services.bars.gold = 100;
    hub->resourceBar().updateCounters(false);
    f::UINode* coins = hub->resourceBar().node("COINS_NODE");
    ASSERT_NE(coins, nullptr);
    const struct {
        uint32_t bits;
        bool pulses;
    } cases[] = {{hubflags::ResourceCounters, true}, {hubflags::ResourceCounters | hubflags::BestValue, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        hub->resourceBar().updateCounters(false);
        // From zero, a phase that has moved after one frame can only be a new pulse.
        coins->anim.phase = 0;
        // Puts 50 more on the shown gold. With the counters bit alone this is a gain and pulses;
        // with the best-value bit the best rises to it first, so no gain is left.
        kv::resourceFlyIn().addToShown(1, 50);
        hubflags::raise(c.bits);
        frames(1);
        EXPECT_EQ(coins->anim.phase != 0, c.pulses);
        EXPECT_EQ(hubflags::refresh() & hubflags::BestValue, 0u);
        // The counters bit can stay up while the counters are still moving, and would otherwise
        // carry over into the next case.
        hubflags::clear(hubflags::ResourceCounters);
    }
}

}  // namespace
