/*
 * Tests the state machine by comparing the calls its states receive with expected logs. Fake
 * states append each call to one shared text log, and a fake fade renderer stores the values it is
 * given. The machine is used through static calls, so its state would carry over between tests;
 * the fixture builds a fresh table before a test and deletes the states after it. Tests clear the
 * log with take(), perform one or more operations, then compare the exact order of entries. Timed
 * requests advance only through update(), in steps chosen against a fade of 0.25 per direction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/UINode.h"
#include "engine/ui/state/StateI.h"
#include "engine/ui/state/StateMachine.h"
#include "engine/ui/state/StateMachineUIHost.h"

namespace {

// Kept outside the states because their destructors write to it too: an entry such as "X.delete"
// has to outlive the object that made it.
std::vector<std::string> g_smLog;

// Turns each callback into "name.call(argument)". In enter the 1 means the state is resumed after
// being covered; in exit the 1 means it leaves the stack, while 0 means it is only covered.
// Changing this text breaks the expected lists throughout the tests.
class SmLoggingState : public f::StateI {
public:
    explicit SmLoggingState(std::string name) : m_name(std::move(name)) {}
    ~SmLoggingState() override { g_smLog.push_back(m_name + ".delete"); }
    void enter(bool resumed) override { g_smLog.push_back(m_name + (resumed ? ".enter(1)" : ".enter(0)")); }
    void exit(bool removed) override { g_smLog.push_back(m_name + (removed ? ".exit(1)" : ".exit(0)")); }
    void willEnter(int32_t flag) override { g_smLog.push_back(m_name + ".willEnter(" + std::to_string(flag) + ")"); }
    void load() override { g_smLog.push_back(m_name + ".load"); }
    void unload() override { g_smLog.push_back(m_name + ".unload"); }
    void update(float) override { g_smLog.push_back(m_name + ".update"); }
    void render() override { g_smLog.push_back(m_name + ".render"); }
    void giveRoot(f::UINode* node) { setRootNode(node); }

private:
    std::string m_name;
};

// Stores the values instead of drawing, so a test can check both the number of calls per frame and
// their arguments.
class SmRecordingFade : public f::StateMachine::TransitionRenderer {
public:
    void render(int32_t flag, float progress) override { calls.push_back({flag, progress}); }
    struct Call {
        int32_t flag;
        float progress;
    };
    std::vector<Call> calls;
};

// Runs frames of dt until the machine is idle; returns the frame count.
int smSettle(float dt)
{
    int frames = 0;
    // The limit turns a transition that never ends into a result of 1000 instead of a hang. A
    // waiting request that starts on the update ending the previous fade keeps the loop running,
    // so one call can cover several transitions in a row.
    while (f::StateMachine::isTransitioning() && frames < 1000) {
        f::StateMachine::update(dt);
        ++frames;
    }
    return frames;
}

// Ten states A..J under ids 0..9 of a table of 12; ids 10 and 11 stay empty.
class StateMachineFixture : public ::testing::Test {
protected:
    // Also called directly by tests that rebuild the machine halfway; those call deleteAllStates()
    // first, so that the ten ids are free and the stack is empty.
    void SetUp() override
    {
        f::StateMachine::init(12);
        for (int i = 0; i < 10; ++i) {
            // The name follows the id: id 0 is "A", id 2 is "C", id 9 is "J". The machine takes
            // ownership of the object.
            states[i] = new SmLoggingState(std::string(1, static_cast<char>('A' + i)));
            f::StateMachine::registerState(i, states[i]);
        }
        // Registering loads a state at once, so ten load entries are dropped here before the test
        // body starts.
        g_smLog.clear();
    }
    void TearDown() override
    {
        // A test may have set a renderer that lives on its own stack; the machine must not keep
        // that pointer for the next test.
        f::StateMachine::setTransitionRenderer(nullptr);
        f::StateMachine::deleteAllStates();
        // Cleared after the deletion, since the destructors have just written to the log.
        g_smLog.clear();
    }
    // Returns the entries since the previous call and leaves the log empty, so each check covers
    // just the operations in between. Calling it without using the result discards setup noise.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(g_smLog);
        return out;
    }
    int settle(float dt) { return smSettle(dt); }
    // Borrowed pointers for identity checks and giveRoot(); they dangle once deleteAllStates() has
    // run, until SetUp() fills them again.
    SmLoggingState* states[10] = {};
};

using SV = std::vector<std::string>;

TEST_F(StateMachineFixture, RegistrationLoadsAtOnceAndRefusesTakenOrOutsideIds)
{
    EXPECT_EQ(f::StateMachine::tableSize(), 12);
    EXPECT_FALSE(f::StateMachine::registerState(3, new SmLoggingState("X")));
    EXPECT_FALSE(f::StateMachine::registerState(12, new SmLoggingState("Y")));
    EXPECT_FALSE(f::StateMachine::registerState(-1, new SmLoggingState("Z")));
    EXPECT_TRUE(f::StateMachine::registerState(10, new SmLoggingState("K")));
    // A refused state is deleted without ever being loaded, so the caller must not touch the
    // pointer after a false result.
    EXPECT_EQ(take(), (SV{"X.delete", "Y.delete", "Z.delete", "K.load"}));
    EXPECT_EQ(f::StateMachine::getState(3), states[3]);
}

TEST_F(StateMachineFixture, RenderDrawsFromTheLastFullScreenEntryUp)
{
    struct Case {
        // 0 marks a full-screen entry and 1 an overlay. With 0, 1, 0 the topmost full-screen entry
        // is C, which hides A and B; with 0, 0, 1 drawing starts at B.
        std::vector<int> flags;  // of A, B, C from the bottom
        SV drawn;
    };
    const Case cases[] = {
        {{0, 1, 1}, {"A.render", "B.render", "C.render"}},
        {{0, 0, 1}, {"B.render", "C.render"}},
        {{0, 1, 0}, {"C.render"}},
        // All overlays: the walk stops at the bottom entry.
        {{1, 1, 1}, {"A.render", "B.render", "C.render"}},
    };
    for (const Case& c : cases) {
        f::StateMachine::deleteAllStates();
        // Each case needs an empty stack, because its three pushes must become entries 0 to 2.
        SetUp();
        for (int i = 0; i < 3; ++i) {
            f::StateMachine::push(i, c.flags[i]);
        }
        take();
        f::StateMachine::render();
        EXPECT_EQ(take(), c.drawn) << c.flags[0] << c.flags[1] << c.flags[2];
    }
}

TEST_F(StateMachineFixture, ImmediateOperationsSendEnterAndExit)
{
    f::StateMachine::pushInitial(0);
    EXPECT_EQ(take(), (SV{"A.enter(0)"}));
    f::StateMachine::push(1, 1);
    EXPECT_EQ(take(), (SV{"A.exit(0)", "B.enter(0)"}));
    f::StateMachine::replace(2);
    EXPECT_EQ(take(), (SV{"B.exit(1)", "C.enter(0)"}));
    // The argument is a position in the stack, not a state id: entry 1 was pushed with flag 1 and
    // now holds C.
    EXPECT_EQ(f::StateMachine::stackFlag(1), 1) << "a replace keeps the entry's flag";
    f::StateMachine::pop();
    EXPECT_EQ(take(), (SV{"C.exit(1)", "A.enter(1)"}));
    // The last entry is never popped.
    f::StateMachine::pop();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(f::StateMachine::stackCount(), 1);
    // Ids without a state are refused everywhere.
    f::StateMachine::push(11, 0);
    // Id 11 lies inside the table but has no state; 40 and -3 lie outside it. Both kinds must
    // leave the stack, the log and the transition untouched.
    f::StateMachine::replace(11);
    f::StateMachine::push(40, 0);
    f::StateMachine::requestPush(11, 0);
    f::StateMachine::requestReplace(-3, 0);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(f::StateMachine::stackCount(), 1);
    EXPECT_FALSE(f::StateMachine::isTransitioning());
}

TEST_F(StateMachineFixture, NinthPushKeepsEightAndReentersTheTop)
{
    f::StateMachine::pushInitial(0);
    for (int id = 1; id < 8; ++id) {
        f::StateMachine::push(id, 1);
    }
    ASSERT_EQ(f::StateMachine::stackCount(), 8);
    take();
    f::StateMachine::push(8, 1);
    EXPECT_EQ(take(), (SV{"H.exit(0)", "H.enter(0)"}));
    EXPECT_EQ(f::StateMachine::stackCount(), 8);
    EXPECT_EQ(f::StateMachine::topStateId(), 7);
}

TEST_F(StateMachineFixture, PopUntilAndRemoveFromStack)
{
    for (int id = 0; id < 5; ++id) {
        // Flag 0 makes no difference here; only the order of the ids matters.
        f::StateMachine::push(id, 0);  // A B C D E
    }
    take();
    // An id that is not on the stack changes nothing (it used to empty it).
    f::StateMachine::popUntil(9, 0);
    EXPECT_EQ(f::StateMachine::stackCount(), 5);
    // An id found only among the kept entries changes nothing either.
    f::StateMachine::popUntil(4, 1);
    EXPECT_EQ(f::StateMachine::stackCount(), 5);
    EXPECT_TRUE(take().empty());
    // Keep the top (E), remove D and C down to B.
    f::StateMachine::popUntil(1, 1);
    // Entries leave from the top down, and the kept E gets neither exit nor enter.
    EXPECT_EQ(take(), (SV{"D.exit(1)", "C.exit(1)"}));
    ASSERT_EQ(f::StateMachine::stackCount(), 3);
    EXPECT_EQ(f::StateMachine::stackId(0), 0);
    EXPECT_EQ(f::StateMachine::stackId(1), 1);
    EXPECT_EQ(f::StateMachine::stackId(2), 4);
    f::StateMachine::popUntil(0, 0);
    // A is on top again but gets no enter call, unlike after pop().
    EXPECT_EQ(take(), (SV{"E.exit(1)", "B.exit(1)"}));
    EXPECT_EQ(f::StateMachine::stackCount(), 1);

    f::StateMachine::push(1, 1);
    f::StateMachine::push(2, 1);
    take();
    f::StateMachine::removeFromStack(1, false);
    EXPECT_EQ(take(), (SV{"B.exit(1)"}));
    // With true the entry is removed without an exit call, which is why the log stays empty
    // although the count drops. Id 7 is not on the stack, so the next call does nothing.
    f::StateMachine::removeFromStack(2, true);
    f::StateMachine::removeFromStack(7, false);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(f::StateMachine::stackCount(), 1);
    EXPECT_EQ(f::StateMachine::findInStack(0), 0);
    EXPECT_EQ(f::StateMachine::findInStack(2), -1);
}

TEST_F(StateMachineFixture, RequestedPushLandsOnTheFirstUpdateAfterTheFade)
{
    f::StateMachine::pushInitial(0);
    take();
    f::StateMachine::requestPush(1, 0);
    // The announcement comes at request time, long before enter, which follows only when the
    // fade-out is over.
    EXPECT_EQ(take(), (SV{"B.willEnter(0)"}));
    EXPECT_TRUE(f::StateMachine::isTransitioning());
    // A stacked id is ignored; a second push request waits for this one.
    f::StateMachine::requestPush(0, 0);
    f::StateMachine::requestPush(1, 0);
    EXPECT_EQ(f::StateMachine::pendingId(), 1);
    EXPECT_TRUE(take().empty());

    const float dt = 0.1f;
    f::StateMachine::update(dt);  // 0.25 -> 0.15
    f::StateMachine::update(dt);  // -> 0.05
    f::StateMachine::update(dt);  // -> -0.05
    EXPECT_EQ(take(), (SV{"A.update", "A.update", "A.update"}));
    // The timer is below zero by now, yet alpha stops at 0 and the push has not landed: that takes
    // one more update.
    EXPECT_NEAR(f::StateMachine::getFadeAlpha(), 0.0f, 1e-6f);
    f::StateMachine::update(dt);
    // The old top still gets its update on the landing frame; B has to wait for the next one.
    EXPECT_EQ(take(), (SV{"A.update", "A.exit(0)", "B.enter(0)"}));
    EXPECT_EQ(f::StateMachine::phase(), f::StateMachine::FadeIn);
    // The landing update already takes its 0.1 from the fade-in: 0.25 - 0.1 = 0.15, and alpha is 1
    // - 0.15 / 0.25 = 0.4.
    EXPECT_NEAR(f::StateMachine::timer(), 0.15f, 1e-6f);
    EXPECT_NEAR(f::StateMachine::getFadeAlpha(), 0.4f, 1e-5f);
    // The timer goes 0.15, 0.05, -0.05, and the third update finds it expired and ends the fade.
    EXPECT_EQ(settle(dt), 3);
    EXPECT_EQ(f::StateMachine::topStateId(), 1);
    EXPECT_FLOAT_EQ(f::StateMachine::getFadeAlpha(), 1.0f);
}

// Requests asked while a transition runs wait for its end: a menu that
// closes itself during its own fade-in must not stay open.
TEST_F(StateMachineFixture, RequestsAskedDuringATransitionRunWhenItEnds)
{
    using SM = f::StateMachine;
    struct Case {
        const char* name;
        std::vector<int> stack;  // pushed at once, bottom first
        // A plain function pointer, so the lambdas can capture nothing and work through static
        // calls alone.
        void (*steps)();
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"a menu closes itself while it fades in after a replace",
         {0, 1},
         [] {
             SM::requestReplace(2, 1);
             while (SM::phase() != SM::FadeIn) SM::update(0.05f);
             SM::requestPop();  // C, the new top, asks
             smSettle(0.05f);
         },
         {0}},
        {"a push asked during another push's fade follows it",
         {0},
         [] {
             SM::requestPush(1, 1);
             SM::requestPush(2, 0);
             SM::requestPush(2, 0);  // asked twice: pushed once
             smSettle(0.05f);
         },
         {0, 1, 2}},
        {"a second pop by the state being popped closes nothing else",
         {0, 1, 2},
         [] {
             SM::requestPop();
             SM::update(0.05f);
             // C is still on the stack while it fades out; without this rule the second request
             // would close B as well.
             SM::requestPop();
             smSettle(0.05f);
         },
         {0, 1}},
        {"a pop asked by a covered state waits until it is on top again",
         {0, 1},
         [] {
             SM::requestPush(2, 1);
             SM::requestPop();  // B asks, then C covers it
             smSettle(0.05f);
             // The machine is idle here although B's pop is still waiting: such a pop is tied to
             // the state that asked, not to whichever is on top.
             EXPECT_EQ(SM::topStateId(), 2);
             SM::requestPop();  // C closes: B's own close follows
             smSettle(0.05f);
         },
         {0}},
        {"a pop whose state left the stack is dropped",
         {0, 1},
         [] {
             SM::requestPush(2, 1);
             SM::requestPop();
             SM::removeFromStack(1, false);
             smSettle(0.05f);
         },
         {0, 2}},
        {"a replace wins over what waited",
         {0, 1},
         [] {
             SM::requestPush(2, 1);
             SM::requestPush(3, 1);
             SM::requestPop();
             // The fade towards id 2 is abandoned and both waiting requests are dropped, so id 4
             // takes the place of B directly.
             SM::requestReplace(4, 2);
             smSettle(0.05f);
         },
         {0, 4}},
        {"a waiting push whose state got on the stack meanwhile is dropped",
         {0},
         [] {
             SM::requestPush(1, 1);
             SM::requestPush(2, 1);
             // This immediate push goes through during the fade, so id 2 lies below id 1, whose
             // fade lands later.
             SM::push(2, 1);
             smSettle(0.05f);
         },
         {0, 2, 1}},
    };
    for (const Case& c : cases) {
        SM::deleteAllStates();
        SetUp();
        for (int id : c.stack) SM::push(id, 0);
        c.steps();
        EXPECT_FALSE(SM::isTransitioning()) << c.name;
        std::vector<int> stack;
        for (int i = 0; i < SM::stackCount(); ++i) stack.push_back(SM::stackId(i));
        EXPECT_EQ(stack, c.expected) << c.name;
    }
}

TEST_F(StateMachineFixture, AWaitingPushIsAnnouncedWhenItsFadeStarts)
{
    f::StateMachine::pushInitial(0);
    take();
    f::StateMachine::requestPush(1, 1);
    f::StateMachine::requestPush(2, 0);
    EXPECT_EQ(take(), (SV{"B.willEnter(0)"}));
    // The frame limit keeps the test from hanging if the second push never starts.
    for (int frame = 0; frame < 100 && f::StateMachine::pendingId() != 2; ++frame) f::StateMachine::update(0.05f);
    // C's fade-out starts on the update that ended B's fade-in.
    const SV log = take();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), "C.willEnter(0)");
    EXPECT_EQ(log[log.size() - 2], "B.update");
    EXPECT_EQ(f::StateMachine::phase(), f::StateMachine::FadeOutPush);
    // The flag now belongs to C's push, not to B's, which had 1.
    EXPECT_EQ(f::StateMachine::rememberedFlag(), 0);
    EXPECT_EQ(f::StateMachine::topStateId(), 1);
}

TEST_F(StateMachineFixture, ReplaceRequestOverridesARunningPushFade)
{
    f::StateMachine::pushInitial(0);
    f::StateMachine::requestPush(1, 1);
    f::StateMachine::update(0.1f);
    f::StateMachine::requestReplace(2, 2);
    EXPECT_EQ(f::StateMachine::phase(), f::StateMachine::FadeOutReplace);
    // The fade starts over: the 0.1 already spent on the push is not counted.
    EXPECT_FLOAT_EQ(f::StateMachine::timer(), 0.25f);
    EXPECT_EQ(f::StateMachine::rememberedFlag(), 1) << "flag 2 keeps the remembered flag";
    settle(0.05f);
    EXPECT_EQ(f::StateMachine::stackCount(), 1);
    EXPECT_EQ(f::StateMachine::topStateId(), 2);
    EXPECT_EQ(f::StateMachine::findInStack(1), -1);
}

TEST_F(StateMachineFixture, FadeRendererGetsProgressAndTheRememberedFlag)
{
    SmRecordingFade fade;
    f::StateMachine::setTransitionRenderer(&fade);
    f::StateMachine::pushInitial(0);
    f::StateMachine::requestReplace(1, 0);
    f::StateMachine::update(0.125f);
    f::StateMachine::render();
    ASSERT_EQ(fade.calls.size(), 1u);
    EXPECT_EQ(fade.calls[0].flag, 0);
    // Progress is the elapsed share of the fade-out: 0.125 / 0.25 = 0.5.
    EXPECT_NEAR(fade.calls[0].progress, 0.5f, 1e-6f);
    settle(0.125f);
    fade.calls.clear();
    f::StateMachine::render();
    EXPECT_TRUE(fade.calls.empty()) << "idle draws no fade";

    // A pop request remembers the popped overlay's flag.
    f::StateMachine::push(2, 1);
    f::StateMachine::requestPop();
    f::StateMachine::update(0.05f);
    f::StateMachine::render();
    ASSERT_EQ(fade.calls.size(), 1u);
    EXPECT_EQ(fade.calls[0].flag, 1);
    // 0.05 / 0.25 = 0.2.
    EXPECT_NEAR(fade.calls[0].progress, 0.2f, 1e-6f);
}

TEST_F(StateMachineFixture, LifecycleUnloadReloadDelete)
{
    f::StateMachine::pushInitial(2);
    // Deleting with an entry on the stack and building again must give a machine that accepts
    // pushInitial() like a new one.
    f::StateMachine::deleteAllStates();
    SetUp();
    f::StateMachine::pushInitial(2);
    take();
    f::StateMachine::unloadAll();
    EXPECT_FALSE(f::StateMachine::isActive());
    SV log = take();
    // Ten unloads and nothing else: C is on the stack but gets no exit call.
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log.front(), "A.unload");
    EXPECT_EQ(log.back(), "J.unload");
    f::StateMachine::reloadAll();
    log = take();
    ASSERT_EQ(log.size(), 11u);
    EXPECT_EQ(log[9], "J.load");
    // Loading runs through the ids first, so the top state is entered only after all ten are
    // loaded; resumed is false.
    EXPECT_EQ(log[10], "C.enter(0)");
    EXPECT_EQ(f::StateMachine::stackCount(), 1) << "reload keeps the stack";
    f::StateMachine::deleteAllStates();
    EXPECT_EQ(take().size(), 10u);
    EXPECT_EQ(f::StateMachine::stackCount(), 0);
    EXPECT_EQ(f::StateMachine::tableSize(), 0);
    f::StateMachine::update(0.1f);  // empty machine: nothing to call
    f::StateMachine::render();
    EXPECT_TRUE(take().empty());
}

TEST_F(StateMachineFixture, StackChangesDropTheCapturedNodeAndTheUIHostForwards)
{
    f::UINode node;
    states[0]->giveRoot(&node);
    f::StateMachine::pushInitial(0);
    f::StateMachine::push(1, 1);
    // Set by hand to stand for a node holding the input capture; the pop must clear it.
    f::UINode::capturedNode = &node;
    f::StateMachine::pop();
    EXPECT_EQ(f::UINode::capturedNode, nullptr);

    f::StateMachineUIHost host;
    EXPECT_EQ(host.stateRoot(0), &node);
    // B exists but was given no root, and id 11 has no state; both give null.
    EXPECT_EQ(host.stateRoot(1), nullptr);
    EXPECT_EQ(host.stateRoot(11), nullptr);
    EXPECT_EQ(host.topStateId(), 0);
    host.popState();  // the last entry stays
    EXPECT_EQ(f::StateMachine::stackCount(), 1);
    f::StateMachine::requestPush(3, 0);
    EXPECT_TRUE(host.isTransitioning());
    // An immediate push and removal also work while the requested push of D is still fading.
    f::StateMachine::push(4, 1);
    host.removeFromStack(4);
    EXPECT_EQ(f::StateMachine::findInStack(4), -1);
    // The node is a local and dies with this body, while state A lives until TearDown(), so the
    // pointer is taken back first.
    states[0]->giveRoot(nullptr);
}

}  // namespace
