/*
 * Follows fingers through the touch table and checks both its entries and the calls it sends to
 * the app. The first four tests drive a bare table whose sink is a recording app; the last two go
 * through a shell's view and delegate, where frames, the keyboard and loss of focus come into
 * play. Finger keys are the caller's, while the app sees entry numbers.
 */
#include "platform/null/NullShell.h"

#include "platform/ShellTestSupport.h"

namespace {

class ShellTouches : public kvshelltest::ShellEnvironment {
protected:
    f::TouchTable table;
    std::vector<std::string> appCalls;
    std::unique_ptr<kvshelltest::RecordingApp> app;

    void SetUp() override {
        kvshelltest::ShellEnvironment::SetUp();
        app = std::make_unique<kvshelltest::RecordingApp>(appCalls);
        table.setSink(app.get());
    }
};

TEST_F(ShellTouches, SixthFingerIgnoredForItsLifeAndFreedEntryReused) {
    // Keys 1 to 5 fill entries 0 to 4, which is the whole table, so key 6 finds no room and has
    // entry -1.
    for (uint64_t key = 1; key <= 6; ++key)
        table.began(key, int(key) * 10, 0, 1.0f, false);
    EXPECT_EQ(table.activeCount(), 5);
    EXPECT_EQ(table.entryOf(6), -1);
    // Drops the calls of the first fingers, so anything left below must come from the sixth.
    appCalls.clear();
    table.moved(6, 100, 100, 1.0f, 1.0f, false);
    table.ended(6);
    EXPECT_TRUE(appCalls.empty());
    table.ended(2);  // entry 1
    // The lowest free entry is given out again: key 2 held entry 1, so key 7 gets it.
    table.began(7, 5, 5, 1.0f, false);
    EXPECT_EQ(table.entryOf(7), 1);
    // The sixth finger stays ignored even now that an entry is free.
    table.moved(6, 1, 1, 1.0f, 1.0f, false);
    EXPECT_EQ(table.entryOf(6), -1);
}

TEST_F(ShellTouches, MovedAndMovedFarFollowTheDistanceInUiUnits) {
    struct {
        // Distance is pixels times scale, so 20 pixels at scale 2 are 40 units and count as moved,
        // while 60 at 0.5 are 30 and do not.
        float scale;
        int far;       // pixels out, then back to the start
        bool moved, movedFarOut;
    } const cases[] = {
        {1.0f, 20, false, false},
        {1.0f, 40, true, false},
        {1.0f, 257, true, true},
        {0.5f, 60, false, false},  // 30 units at half scale
        {2.0f, 20, true, false},   // 40 units at double scale
        {1.0f, 32, false, false},  // exactly 32: not beyond
    };
    for (const auto& c : cases) {
        // Each case lands in entry 0 again, so a new touch must also clear the flags left by the
        // one before.
        table.began(1, 100, 100, 1.0f, false);
        table.moved(1, 100 + c.far, 100, 1.0f, c.scale, false);
        EXPECT_EQ(table.points[0].movedFar, c.movedFarOut) << c.far << " at " << c.scale;
        table.moved(1, 100, 100, 1.0f, c.scale, false);
        // Moved stays set once the finger has gone beyond the limit, even back at its start;
        // movedFar follows the present distance and drops again.
        EXPECT_EQ(table.points[0].moved, c.moved) << c.far << " at " << c.scale;
        EXPECT_FALSE(table.points[0].movedFar) << c.far << " at " << c.scale;
        table.ended(1);
    }
}

TEST_F(ShellTouches, CallsCarryPixelsDeltasAndPressure) {
    table.began(9, 10, 20, 0.5f, false);
    // Deltas count from the last position, not the start: 10,20 to 15,18 gives 5 -2, then 16,18
    // gives 1 0. The end repeats the last position.
    table.moved(9, 15, 18, 0.75f, 1.0f, false);
    table.moved(9, 16, 18, 0.25f, 1.0f, false);
    table.ended(9);
    table.ended(9);  // a second end changes nothing
    const std::vector<std::string> expected = {
        "touchBegan 0 10 20 0.500000",
        "touchMoved 0 15 18 5 -2 0.750000",
        "touchMoved 0 16 18 1 0 0.250000",
        "touchEnded 0 16 18",
    };
    EXPECT_EQ(appCalls, expected);
}

TEST_F(ShellTouches, BlockedTouchesTakeNoEntryButEndingAlwaysFrees) {
    table.began(1, 0, 0, 1.0f, true);
    EXPECT_EQ(table.activeCount(), 0);
    table.began(2, 0, 0, 1.0f, false);
    table.moved(2, 50, 0, 1.0f, 1.0f, true);  // keyboard came up: the move is dropped
    EXPECT_EQ(table.points[0].x, 0);
    // Ending takes no blocked flag, so a finger lifted under the keyboard still gives its entry
    // back.
    table.ended(2);
    EXPECT_EQ(table.activeCount(), 0);
}

TEST_F(ShellTouches, ViewForcesPressureOneWithoutForceTouchAndTouchesBeforeInitReachNoState) {
    f::TouchTable viewTable;
    f::NullShell shell(viewTable);
    f::AppDelegate::setApp(new kvshelltest::RecordingApp(hooks.calls, &viewTable));
    shell.view.touchesBegan(1, 3, 4, 0.3f);  // before the first frame
    EXPECT_TRUE(viewTable.points[0].down);
    // The view passes on 1 in place of the 0.3 it was given, though the shell has not launched
    // yet.
    EXPECT_EQ(viewTable.points[0].pressure, 1.0f);
    shell.view.touchesEnded(1);
    shell.launch();
    hooks.take();
    shell.step();
    hooks.take();
    shell.view.touchesBegan(2, 7, 8, 0.3f);
    // From here new touches are blocked, so only finger 2, put down before, may show up in the
    // calls.
    hooks.keyboardShown = true;
    shell.view.touchesBegan(3, 1, 1, 1.0f);
    const std::vector<std::string> expected = {"touchBegan 0 7 8 1.000000"};
    EXPECT_EQ(hooks.take(), expected);
}

TEST_F(ShellTouches, FocusLostEndsTouchesStillDown) {
    f::TouchTable viewTable;
    f::NullShell shell(viewTable);
    f::AppDelegate::setApp(new kvshelltest::RecordingApp(hooks.calls, &viewTable));
    shell.launch();
    shell.step();
    shell.view.touchesBegan(1, 30, 40, 1.0f);
    shell.view.touchesBegan(2, 50, 60, 1.0f);
    hooks.take();
    shell.delegate.handle(f::WindowEvent::FocusLost);
    const std::vector<std::string> calls = hooks.take();
    // Other calls may follow the loss of focus, so only the first two are fixed: the ends come
    // first, in entry order, each at its finger's last position.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "touchEnded 0 30 40");
    EXPECT_EQ(calls[1], "touchEnded 1 50 60");
    EXPECT_EQ(viewTable.activeCount(), 0);
}

}  // namespace
