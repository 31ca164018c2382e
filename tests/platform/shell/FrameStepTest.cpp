/*
 * Runs single frames of a NullShell and checks their length, their order of calls and the time
 * booked to each pass. The shell needs launch() before step(); a step then goes through the clock,
 * the application's update and render, the overlay and the surface, and leaves its traces in
 * hooks, in the surface's counters and in FramePasses::last(). Error list, pass sync and delta
 * time are shared by the whole process, so the tests put back what they change there.
 */
#include "platform/null/NullShell.h"
#include "platform/shell/FrameClock.h"
#include "platform/shell/FramePasses.h"
#include "foundation/system/AppError.h"

#include "platform/ShellTestSupport.h"

#include <chrono>

namespace {

// The range is 1/60 s to 0.05 s. All rows run through one clock, so each dt is measured from the
// row above: 102.031 - 102.001 = 0.03 lies in range, 102.0 - 100.0 = 2 is cut to 0.05, and 101.0 -
// 102.031 is negative and raised to 1/60.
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
    // 10.05 - 10.02 = 0.03; measured from the earlier tick at 10.0 it would be 0.05.
    EXPECT_FLOAT_EQ(fresh.tick(10.05), 0.03f);
}

class ShellFrameStep : public kvshelltest::ShellEnvironment {};

TEST_F(ShellFrameStep, InitOnceThenUpdateRenderOverlayAndPresentEveryFrame) {
    // Declared before the shell, which holds on to it, so that it is destroyed after the shell.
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

// The application is still initialised and the frame still presented; the fatal screen replaces
// update, render and message log between them.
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
    // The error list is one for the whole process. Left filled, it would turn the frames of later
    // tests into fatal screens.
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
    // 2668 pixels are 1334 points, two pixels to a point.
    EXPECT_EQ(hooks.lastMetrics.pointWidth, 1334.0f);
    EXPECT_EQ(shell.view.getWidth(), 2668);
    shell.step();
    EXPECT_EQ(shell.view.frameCount(), 1);
    // Losing the focus stops the frames, so the two steps after it leave the count at 1, and the
    // surface is finished once, not once per step.
    shell.delegate.handle(f::WindowEvent::FocusLost);
    shell.step();
    shell.step();
    EXPECT_EQ(shell.view.frameCount(), 1);
    EXPECT_EQ(shell.surface.finishes, 1);
    shell.delegate.handle(f::WindowEvent::FocusGained);
    shell.step();
    EXPECT_EQ(shell.view.frameCount(), 2);
}

// Names passes as a game frame does: a world (shadow map, then the main
// pass) inside the drawing, the interface around it; each spends a moment.
class PassNamingApp : public kvshelltest::RecordingApp {
public:
    using kvshelltest::RecordingApp::RecordingApp;
    // Waits 50 microseconds by the steady clock, the same 0.05 ms that the test asks of each pass
    // as a minimum.
    static void spend() {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(50)) {
        }
    }
    void update() override { spend(); }
    void render() override {
        // Spent outside both scopes, so this is the time that the interface pass gets.
        spend();
        {
            // The inner block ends the shadow pass before the main pass begins; without it the
            // main pass would be nested in the shadow pass.
            f::FramePassScope shadow(f::FramePass::Shadow);
            spend();
        }
        f::FramePassScope main(f::FramePass::Main);
        spend();
    }
};

// Global because the sync callback below captures nothing.
std::vector<std::string> g_passesLeft;

TEST_F(ShellFrameStep, EachPassOfAFrameGetsItsOwnTimeAndASyncAtEveryChange) {
    f::NullShell shell;
    f::AppDelegate::setApp(new PassNamingApp(hooks.calls));
    shell.launch();
    g_passesLeft.clear();
    // The sync runs before each pass is left: its order is the frame's.
    f::FramePasses::setSync([] { g_passesLeft.emplace_back(f::FramePasses::name(f::FramePasses::current())); });
    // The counter runs on across tests, so only its growth can be checked.
    const long closed = f::FramePasses::framesClosed();
    shell.step();
    // Taken out before the next step: that frame then has no CPU times, and later tests do not
    // write to the list.
    f::FramePasses::setSync(nullptr);
    EXPECT_EQ(f::FramePasses::framesClosed(), closed + 1);
    // beginFrame's own sync, then every pass left (the interface resumes
    // around the world's), the swap last.
    const std::vector<std::string> order = {"other", "other", "update", "other", "UI",   "shadow",
                                            "UI",    "main",  "UI",     "other", "swap", "other"};
    EXPECT_EQ(g_passesLeft, order);
    const f::FramePasses::Times& times = f::FramePasses::last();
    EXPECT_TRUE(times.cpuMeasured);
    for (f::FramePass spent : {f::FramePass::Update, f::FramePass::Shadow, f::FramePass::Main, f::FramePass::Ui})
        EXPECT_GE(times.ms[int(spent)], 0.05) << f::FramePasses::name(spent);
    // These passes are never entered in this frame, so their time is exactly zero.
    for (f::FramePass idle : {f::FramePass::Silhouette, f::FramePass::Post})
        EXPECT_EQ(times.ms[int(idle)], 0.0) << f::FramePasses::name(idle);
    // Unmeasured frames leave the process's CPU time out.
    shell.step();
    EXPECT_FALSE(f::FramePasses::last().cpuMeasured);
    EXPECT_EQ(f::FramePasses::last().cpuMs[int(f::FramePass::Main)], 0.0);
    EXPECT_GE(f::FramePasses::last().ms[int(f::FramePass::Main)], 0.05);
}

TEST_F(ShellFrameStep, TierZeroRunsAtThirtyFrames) {
    // The device has to be known before the launch, since the rate is checked with no frame run.
    f::DeviceProfile::detect("iPod4,1");
    f::NullShell shell;
    shell.launch();
    EXPECT_EQ(shell.view.frameRate(), 30);
}

}  // namespace
