// The toast queue's rules without drawing: what push keeps and refuses, the
// fade and scale over a toast's life, floating numbers and their merging,
// the lag icon's clock, and the guards and caps of bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/gfx/GfxState.h"
#include "platform/analytics/AnalyticsState.h"
#include "engine/ui/state/StateI.h"
#include "engine/ui/state/StateMachine.h"
#include "screens/DebugSwitches.h"
#include "screens/ScreenServices.h"
#include "screens/ToastQueue.h"

namespace {

using kv::ToastQueue;

// The queue and the debug switches are reached through static calls and outlive a test, so each
// test gets a new queue and reset switches. The screen size is fixed because expected positions
// are worked out from it.
class ToastRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        f::setScreenSize(1334, 750, 1.0f);
        kv::DebugSwitches::reset();
        ToastQueue::create();
    }
    void TearDown() override
    {
        ToastQueue::destroy();
        kv::DebugSwitches::reset();
    }
    // Steps of dt summing to seconds (the application's frames).
    static void run(float seconds, float dt = 0.05f)
    {
        // The small slack stops rounding in the summed steps from adding one more update: 0.6 s at
        // 0.05 s is 12 steps.
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            ToastQueue::update(dt);
        }
    }
    // Needs at least one queued toast, since back() on an empty container is undefined. The
    // reference points into the queue, so ask again after the queue changes.
    static const kv::Toast& newest() { return ToastQueue::toasts().back(); }
};

TEST_F(ToastRules, PushKeepsTheLastTwoAndRefusesTheNewestTextAgain)
{
    const int32_t a = ToastQueue::show(1, "A");
    EXPECT_GE(a, 0);
    // Only the newest text is compared. With a single toast queued nothing is removed either, so
    // the size stays 1.
    EXPECT_EQ(ToastQueue::show(1, "A"), -1) << "the same text twice adds one toast";
    ASSERT_EQ(ToastQueue::toasts().size(), 1u);
    EXPECT_GT(ToastQueue::show(1, "B"), a);
    EXPECT_GE(ToastQueue::show(1, "A"), 0) << "after another text it is added again";
    // A burst leaves the last two; ids grow and are not reused.
    for (const char* text : {"C", "D", "E"}) {
        // The queue goes from B, A to A, C, then C, D, then D, E: a push that finds two toasts
        // drops the oldest before it adds its own.
        ToastQueue::show(1, text);
    }
    ASSERT_EQ(ToastQueue::toasts().size(), 2u);
    EXPECT_EQ(ToastQueue::toasts()[0].text, "D");
    EXPECT_EQ(ToastQueue::toasts()[1].text, "E");
    // A duplicate of the newest still removes the oldest.
    EXPECT_EQ(ToastQueue::show(1, "E"), -1);
    ASSERT_EQ(ToastQueue::toasts().size(), 1u);
    EXPECT_EQ(newest().text, "E");
    // Centred, 100 units above the middle, moved by the y offset.
    ToastQueue::show(1, "F", {}, -1, {}, 0, 40);
    // Half of 1334 is 667, and half of 750 plus 40 minus 100 is 315.
    EXPECT_FLOAT_EQ(newest().position[0], 667);
    EXPECT_FLOAT_EQ(newest().position[1], 375 + 40 - 100);
}

TEST_F(ToastRules, AWaitingToastStartsWhenAPushFindsTwoQueued)
{
    ToastQueue::show(1, "first");
    // The sixth argument is the starting time; -1 makes the toast wait one second before its life
    // begins at 0.
    ToastQueue::show(1, "waits", {}, -1, {}, -1.0f);
    ToastQueue::update(0.5f);
    EXPECT_FLOAT_EQ(newest().time, -0.5f) << "a waiting toast is not faded";
    EXPECT_FLOAT_EQ(newest().alpha, 0);
    // This push finds two toasts, drops "first" and moves the waiting one from -0.5 straight to 0,
    // so that it need not sit out the rest of its delay.
    ToastQueue::show(1, "third");
    ASSERT_EQ(ToastQueue::toasts().size(), 2u);
    EXPECT_EQ(ToastQueue::toasts()[0].text, "waits");
    EXPECT_FLOAT_EQ(ToastQueue::toasts()[0].time, 0) << "started at once";
}

TEST_F(ToastRules, TheUiSwitchSilencesShowAndNumbersButNotPushOrBattleTexts)
{
    kv::DebugSwitches::set(kv::DebugSwitches::UI, true);
    EXPECT_EQ(kv::DebugSwitches::bits(), 0x200);
    // A silenced call returns 0, while a refused one returns -1. The checks for ids above 0
    // further down therefore prove that a toast was really added.
    EXPECT_EQ(ToastQueue::show(1, "A"), 0);
    EXPECT_EQ(ToastQueue::showNumber(0, 50, 0, 100, {0, 0, 0}, {}, -1), 0);
    EXPECT_TRUE(ToastQueue::toasts().empty());
    EXPECT_GT(ToastQueue::push(7, 2, "banner"), 0);
    EXPECT_GT(ToastQueue::showAt(5, "hit", 10, 10, {}), 0);
    EXPECT_GT(ToastQueue::showAtWorld(4, "3", {0, 0, 0}, 7), 0);
    EXPECT_EQ(ToastQueue::toasts().size(), 3u);
    // The key's text, and a bit outside the set changes nothing.
    EXPECT_EQ(kv::DebugSwitches::toggle(9), "UI OFF");
    EXPECT_EQ(kv::DebugSwitches::toggle(0), "Gfx Cache ON");
    EXPECT_EQ(kv::DebugSwitches::toggle(16), "");
    // Bit 9 (0x200) was switched off and bit 0 switched on, which leaves 0x1.
    EXPECT_EQ(kv::DebugSwitches::bits(), 0x1);
}

TEST_F(ToastRules, AStyleOneToastFadesInHoldsFadesOutAndGoes)
{
    ToastQueue::show(1, "A");
    EXPECT_FLOAT_EQ(newest().scale(), 2.5f) << "pops in large";
    struct Point {
        float at;
        float alpha;
    };
    float now = 0;
    // The fades take 0.3 s at each end of a 2 s life. Halfway through a fade alpha is 0.25, the
    // square of 0.5, where a linear fade would give 0.5. The times are absolute, so each update
    // advances by the difference from the last point.
    for (const Point& p : {Point{0.15f, 0.25f}, Point{0.3f, 1}, Point{1.0f, 1}, Point{1.7f, 1}, Point{1.85f, 0.25f}}) {
        ToastQueue::update(p.at - now);
        now = p.at;
        // Stops the test if the toast has gone too early, because newest() must not be called on
        // an empty queue.
        ASSERT_EQ(ToastQueue::toasts().size(), 1u);
        EXPECT_NEAR(newest().alpha, p.alpha, 1e-4) << "at " << p.at;
    }
    EXPECT_FLOAT_EQ(newest().scale(), 1) << "settled from 0.5 s";
    ToastQueue::update(2.0f - now);
    EXPECT_TRUE(ToastQueue::toasts().empty()) << "removed at 2 s";
}

TEST_F(ToastRules, FloatingNumbersSizeByRatioAndMergeTheirSums)
{
    struct Case {
        int32_t amount;
        int32_t reference;
        float duration;
        float fade;
        float scale;
    };
    // The ratio is amount to reference: 0.5 gives 3 s, 0.3 gives 2.1 s and 0.05 gives 0.75 s. The
    // fade is a tenth of the duration in the two longer cases, but 0.15 s in the short ones, not
    // 0.075 s.
    for (const Case& c : {Case{50, 100, 3.0f, 0.3f, 1.38f}, Case{5, 100, 0.75f, 0.15f, 0.6f},
                          Case{30, 100, 2.1f, 0.21f, 1.5f * 0.66f},
                          // A zero reference counts as ratio 0: no infinite or NaN sizes.
                          Case{50, 0, 0.75f, 0.15f, 0.6f}}) {
        SCOPED_TRACE(testing::Message() << c.amount << "/" << c.reference);
        // The last argument is the id to merge with; -1 asks for a new toast, so newest() below is
        // the one just made.
        ToastQueue::showNumber(0, c.amount, 0, c.reference, {0, 0, 0}, {1, 0, 0, 1}, -1);
        const kv::Toast& t = newest();
        EXPECT_NEAR(t.duration, c.duration, 1e-5);
        EXPECT_NEAR(t.fade, c.fade, 1e-5);
        EXPECT_NEAR(t.targetScale[0], c.scale, 1e-5);
        EXPECT_EQ(t.style, 5);
        EXPECT_EQ(t.text, std::to_string(c.amount));
        EXPECT_TRUE(t.second.empty());
    }
    const int32_t id = ToastQueue::showNumber(1, 20, 3, 100, {0, 0, 0}, {1, 0, 0, 1}, -1);
    ToastQueue::update(1.0f);
    // Counted after the update, which can remove toasts whose time has run out, so that the next
    // check sees only the effect of the merge.
    const size_t queued = ToastQueue::toasts().size();
    EXPECT_EQ(ToastQueue::showNumber(1, 30, 4, 100, {0, 0, 0}, {1, 0, 0, 1}, id), id);
    EXPECT_EQ(ToastQueue::toasts().size(), queued) << "merged, not added";
    const kv::Toast& merged = newest();
    EXPECT_EQ(merged.id, id);
    EXPECT_EQ(merged.text, "50");
    EXPECT_EQ(merged.second, "+7");
    EXPECT_EQ(merged.amount, 50);
    EXPECT_EQ(merged.bonus, 7);
    // 20 + 30 = 50 against 100 is ratio 0.5, the same 3 s as in the first case above.
    EXPECT_NEAR(merged.duration, 3.0f, 1e-5) << "sized by the sum";
    // The time goes back from 1.0 s to 0.3 s, the end of the fade-in for this size, so the new sum
    // stays up for another 2.7 s without fading in again.
    EXPECT_NEAR(merged.time, 0.3f, 1e-5) << "past its fade-in it restarts fully visible";
    // The toast was given a colour with green 0, so the bonus text has a colour of its own.
    EXPECT_NEAR(merged.secondColour.g, 215 / 255.0f, 1e-5);
    // A merge id no longer queued adds a new toast.
    EXPECT_NE(ToastQueue::showNumber(1, 1, 0, 100, {0, 0, 0}, {}, 123456), 123456);
}

TEST_F(ToastRules, TheLagIconReportsAfterAGapAndGoesASecondAfterTheLastCall)
{
    // The counter is global and may already hold reports from earlier tests, so only its growth is
    // checked.
    const int32_t before = kv::analyticsValues().lagCount;
    ToastQueue::showLagIcon(true, false, true);
    EXPECT_EQ(kv::analyticsValues().lagCount, before + 1);
    // Kept alive every frame: no new report.
    for (int i = 0; i < 30; ++i) {
        ToastQueue::update(0.05f);
        ToastQueue::showLagIcon(true, false, true);
    }
    EXPECT_EQ(kv::analyticsValues().lagCount, before + 1);
    EXPECT_FLOAT_EQ(ToastQueue::lagTime(), 1);
    // 0.6 s without a call leaves about 0.4 s of display, yet is already above the 0.5 s gap, so
    // the next call counts as a new report while the icon is still visible.
    run(0.6f);
    EXPECT_GT(ToastQueue::lagTime(), 0) << "still shown";
    ToastQueue::showLagIcon(false, true, false);
    EXPECT_EQ(kv::analyticsValues().lagCount, before + 2) << "again after a gap above 0.5 s";
    run(1.0f);
    EXPECT_LE(ToastQueue::lagTime(), 0) << "gone 1 s after the last call";
    // Taken once the icon's time has run out; the following update must leave it unchanged.
    const float phase = ToastQueue::lagPhase();
    ToastQueue::update(0.5f);
    EXPECT_FLOAT_EQ(ToastQueue::lagPhase(), phase) << "the pulse rests while hidden";
}

TEST_F(ToastRules, TheLagIconHidesOnlyInTutorialBattles)
{
    kv::RecordingScreenServices services;
    kv::setScreenServices(&services);
    f::StateMachine::init(46);
    f::StateMachine::registerState(45, new f::StateI());
    f::StateMachine::registerState(0, new f::StateI());
    // State 0 stays at the bottom of the stack, so popping state 45 later does not leave the stack
    // empty.
    f::StateMachine::push(0, 0);
    struct Case {
        bool home;
        bool battle;
        int32_t step;
        bool shown;
    };
    // Only the first row has home set, state 45 on the stack and step 20 together. Each of the
    // others changes one of the three, and that is enough to show the icon.
    for (const Case& c : {Case{true, true, 20, false}, Case{true, true, 50, true}, Case{true, false, 20, true},
                          Case{false, true, 20, true}}) {
        SCOPED_TRACE(testing::Message() << c.home << c.battle << c.step);
        services.home = c.home;
        services.step = c.step;
        // The stack carries over between rows, so it is changed only when it differs from what the
        // row wants: push for the first, nothing for the second, pop for the third, push again for
        // the fourth.
        if (c.battle && f::StateMachine::findInStack(45) < 0) {
            f::StateMachine::push(45, 0);
        } else if (!c.battle && f::StateMachine::findInStack(45) >= 0) {
            f::StateMachine::pop();
        }
        EXPECT_EQ(ToastQueue::lagIconShown(), c.shown);
    }
    f::StateMachine::unloadAll();
    f::StateMachine::deleteAllStates();
    // services is a local of this test, so the global pointer to it has to be cleared before it
    // goes out of scope.
    kv::setScreenServices(nullptr);
}

TEST_F(ToastRules, EveryEntryIsSafeWithoutAQueueAndInputIsBounded)
{
    // Drops the queue made by SetUp. Without one the adding calls return -1, the lag icon call
    // leaves its time at 0, and update and draw do nothing that can be seen in the list.
    ToastQueue::destroy();
    EXPECT_EQ(ToastQueue::show(1, "A"), -1);
    EXPECT_EQ(ToastQueue::push(7, 2, "A"), -1);
    EXPECT_EQ(ToastQueue::showAt(5, "A", 0, 0, {}), -1);
    EXPECT_EQ(ToastQueue::showAtWorld(4, "A", {0, 0, 0}, 3), -1);
    EXPECT_EQ(ToastQueue::showNumber(0, 5, 0, 10, {0, 0, 0}, {}, -1), -1);
    ToastQueue::showLagIcon(true, true, true);
    EXPECT_FLOAT_EQ(ToastQueue::lagTime(), 0);
    ToastQueue::update(0.1f);
    ToastQueue::draw();
    EXPECT_TRUE(ToastQueue::toasts().empty());

    ToastQueue::create();
    // Battle texts are never refused: past the cap the oldest goes.
    for (int i = 0; i < 300; ++i) {
        ToastQueue::showAt(5, std::to_string(i), 0, 0, {});
    }
    EXPECT_EQ(ToastQueue::toasts().size(), ToastQueue::MaxToasts);
    EXPECT_EQ(newest().text, "299");
    ToastQueue::push(1, 0, "one more");
    // One toast goes and one comes, so a full queue keeps its size.
    EXPECT_EQ(ToastQueue::toasts().size(), ToastQueue::MaxToasts) << "a push removes one";
    // A huge text is cut on a character boundary; extreme numbers stay sane.
    std::string huge;
    for (int i = 0; i < 100000; ++i) {
        huge += "\xC3\xA9";
    }
    // Each repeated character takes two bytes, so the one-byte x puts the character boundaries at
    // odd lengths (1, 3, 5). An even length after the cut would mean a split character.
    huge.insert(0, "x");
    ToastQueue::push(1, 0, huge);
    EXPECT_LE(newest().text.size(), ToastQueue::MaxTextBytes);
    EXPECT_EQ(newest().text.size() % 2, 1u) << "no half character";
    const int32_t id = ToastQueue::showNumber(0, INT32_MAX, INT32_MAX, -1, {0, 0, 0}, {}, -1);
    // The merged sum would overflow int32_t, so the expected amount is held at INT32_MAX.
    ToastQueue::showNumber(0, INT32_MAX, INT32_MAX, -1, {0, 0, 0}, {}, id);
    EXPECT_EQ(newest().amount, INT32_MAX);
    EXPECT_TRUE(std::isfinite(newest().duration));
    // The most negative amount with a negative reference must still give a finite scale, just as
    // the largest gave a finite duration.
    ToastQueue::showNumber(0, INT32_MIN, 0, -1, {0, 0, 0}, {}, -1);
    EXPECT_TRUE(std::isfinite(newest().targetScale[0]));
}

}  // namespace
