#include "platform/null/NullShell.h"
#include "platform/shell/FrameClock.h"
#include "foundation/system/AppError.h"

#include "platform/ShellTestSupport.h"

namespace {

TEST(ShellFrameClock, ClampsEveryTickBetweenOneSixtiethAndAFifth) {
    struct {
        double now, later;
        float dt;
    } const ticks[] = {
        {100.0, 100.0, 0.016666668f},      // first tick: 1/60
        {102.0, 102.0, 0.05f},             // a two-second stall
        {102.001, 102.001, 0.016666668f},  // 1 ms apart
        {102.031, 102.031, 0.03f},         // in range: as measured
        {101.0, 101.0, 0.016666668f},      // clock went back
    };
    f::FrameClock clock;
    for (const auto& t : ticks)
        EXPECT_FLOAT_EQ(clock.tick(t.now, t.later), t.dt) << t.now;
    // The later reading, not the tick's, is the base of the next dt.
    f::FrameClock fresh;
    fresh.tick(10.0, 10.02);
    EXPECT_FLOAT_EQ(fresh.tick(10.05), 0.03f);
}

class ShellFrameStep : public kvshelltest::ShellEnvironment {};

TEST_F(ShellFrameStep, InitOnceThenUpdateRenderOverlayAndPresentEveryFrame) {
    f::TouchTable touches;
    f::NullShell shell(touches);
    f::AppDelegate::setApp(new kvshelltest::RecordingApp(hooks.calls, &touches));
    shell.launch();
    hooks.take();
    shell.step();
    shell.step();
    const std::vector<std::string> expected = {
        "app init", "app update 0.016667", "app render", "drawMessageLog",
        "app update 0.016667", "app render", "drawMessageLog",
    };
    EXPECT_EQ(hooks.take(), expected);
    EXPECT_EQ(shell.surface.begins, 2);
    EXPECT_EQ(shell.surface.presents, 2);
    // A stall gives the clamp.
    shell.frameAt(shell.clock() + 2.0);
    EXPECT_FLOAT_EQ(f::frameDeltaTime, 0.05f);
}

TEST_F(ShellFrameStep, WithErrorsRecordedOnlyTheFatalScreenRuns) {
    f::NullShell shell;
    f::AppDelegate::setApp(new kvshelltest::RecordingApp(hooks.calls));
    shell.launch();
    hooks.take();
    f::AppError& errors = f::AppError::instance();
    errors.lock();
    errors.getErrors().push_back({0, "broken pack"});
    errors.unlock();
    shell.step();
    errors.lock();
    errors.clear(errors.getErrors());
    errors.unlock();
    const std::vector<std::string> expected = {"app init", "drawFatalErrorScreen"};
    EXPECT_EQ(hooks.take(), expected);
    EXPECT_EQ(shell.surface.presents, 1);
}

TEST_F(ShellFrameStep, FramesRunOnlyWhileActiveAndLayoutReachesTheScreenMetrics) {
    f::NullShell shell;
    shell.surface.width = 2668;
    shell.surface.height = 1500;
    shell.launch();
    EXPECT_EQ(hooks.lastMetrics.pixelWidth, 2668);
    EXPECT_EQ(hooks.lastMetrics.pointWidth, 1334.0f);
    EXPECT_EQ(shell.view.getWidth(), 2668);
    shell.step();
    EXPECT_EQ(shell.view.frameCount(), 1);
    shell.delegate.handle(f::WindowEvent::FocusLost);
    shell.step();
    shell.step();
    EXPECT_EQ(shell.view.frameCount(), 1);
    EXPECT_EQ(shell.surface.finishes, 1);
    shell.delegate.handle(f::WindowEvent::FocusGained);
    shell.step();
    EXPECT_EQ(shell.view.frameCount(), 2);
}

TEST_F(ShellFrameStep, TierZeroRunsAtThirtyFrames) {
    f::DeviceProfile::detect("iPod4,1");
    f::NullShell shell;
    shell.launch();
    EXPECT_EQ(shell.view.frameRate(), 30);
}

}  // namespace
