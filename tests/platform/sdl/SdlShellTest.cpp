/*
 * Runs the shell in one process without a screen: a test writes an input script or fills in
 * settings, hands an application to AppDelegate::setApp, starts the shell and steps it to its end.
 * The recording application and the hooks append to one list of calls, which the checks read in
 * order. Pixels read back during a frame go to file globals, because the application is gone by
 * the time they are compared. Touch table, device profile, sample and depth requests, kept window
 * and script marks are process-wide, so the fixture or the test puts them into a known state
 * first. The script's clock runs at 60 ticks a second.
 */
#include "platform/input/ScriptMarks.h"
#include "platform/sdl/SdlEventHandler.h"
#include "platform/sdl/SdlGlSurface.h"
#include "platform/sdl/SdlShell.h"
#include "platform/shell/TouchTable.h"
#include "platform/services/AlertLayout.h"
#include "platform/services/Platform.h"

#include "platform/ShellTestSupport.h"
#include "support/gfx/GoldenImage.h"
#include "support/gfx/HeadlessGl.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <fstream>

namespace {

// The last pixel the clearing application read back (it outlives the
// application, which the shell deletes at termination).
uint8_t g_clearedPixel[4];

// Clears to a colour in render and reads a pixel back before the frame is
// presented.
class ShellClearingApp : public kvshelltest::RecordingApp {
public:
    using kvshelltest::RecordingApp::RecordingApp;
    // The pointer dies with the application, the four bytes it points to do not, so a test can
    // compare them after the run.
    uint8_t* pixel = g_clearedPixel;
    void render() override {
        kvshelltest::RecordingApp::render();
        // Times 255 these give 51, 102 and 153 exactly, the bytes the tests expect; change one and
        // the checks on g_clearedPixel must follow.
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
};

// Takes committed and composed text and notes each event as one line, so a test can compare
// content and order at once. Any other event is answered with false, meaning not taken.
class ShellTestTextInput : public f::SdlEventHandler {
public:
    std::vector<std::string> seen;
    bool offerSdlEvent(const SDL_Event& event) override {
        if (event.type == SDL_TEXTINPUT) {
            seen.push_back(std::string("text ") + event.text.text);
            return true;
        }
        if (event.type == SDL_TEXTEDITING) {
            seen.push_back("compose " + std::to_string(event.edit.start) + " " + std::to_string(event.edit.length) +
                           " " + event.edit.text);
            return true;
        }
        return false;
    }
};

class SdlShellHeadless : public kvshelltest::ShellEnvironment {
protected:
    // The fixture's starting point: headless at 320 x 180. A test changes what it needs before
    // start; the pixel positions and the alert layout below count on this size.
    f::ShellSettings settings;

    void SetUp() override {
        kvshelltest::ShellEnvironment::SetUp();
        // The shared context keeps the GL driver loaded for the whole process.
        ASSERT_TRUE(kvtest::HeadlessGl::instance().ok()) << kvtest::HeadlessGl::instance().error();
        // The table is one object for the process: a finger left down or a sink left by an earlier
        // test would otherwise show up in this one.
        f::TouchTable::instance().reset();
        f::TouchTable::instance().setSink(nullptr);
        settings.headless = 1;
        settings.width = 320;
        settings.height = 180;
    }
    void TearDown() override {
        // The text handler a test registers is a local of its body and already destroyed here, so
        // the pointers are cleared before the base class tears down.
        f::TouchTable::instance().setSink(nullptr);
        f::setSdlTextInputHandler(nullptr);
        kvshelltest::ShellEnvironment::TearDown();
    }

    // Returns the path for settings.scriptFile. The stream is a temporary, closed at the end of
    // its statement, so the text is on disk before the shell opens the file.
    std::string writeScript(const std::string& name, const std::string& text) {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    // Keeps the order of the calls and leaves hooks.calls as it is, unlike hooks.take(), which
    // empties it. Searching backwards from position 0 can match at the very start only, so this is
    // a plain prefix test.
    std::vector<std::string> callsStartingWith(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& call : hooks.calls) {
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        }
        return out;
    }
};

// Plays one script through touches, mouse, keys and text, checks what the application and the text
// handler heard, then loads the recording of that run and compares it with the script.
TEST_F(SdlShellHeadless, ScriptDrivesTouchesKeysTextAlertsAdsAndQuit) {
    // Times are in milliseconds: 300 ms is tick 18 (300 * 60 / 1000). The finger lifts and the
    // mouse presses both at 100 ms, in file order, so entry 0 is free again when the mouse needs
    // it.
    settings.scriptFile = writeScript("play.txt",
                                      "# taps, a drag with the mouse, keys and text\n"
                                      "0 down 0 100 50\n"
                                      "50 move 0 140 50 0.5\n"
                                      "100 up 0 140 50\n"
                                      "100 mouse down 10 20\n"
                                      "150 mouse move 30 20\n"
                                      "150 mouse up 30 20\n"
                                      "200 key down Escape\n"
                                      "200 key up Escape\n"
                                      "250 text abcdefghijklmnopqrstuvwxyz012\xe2\x82\xac!\n"
                                      "250 compose 1 2 ab\n"
                                      "300 quit\n");
    // The shell writes the input of this run here; the file is loaded again below.
    settings.recordInput = folder + "/recorded.txt";
    // Declared before the shell, so it is destroyed after it and stays valid for as long as the
    // shell can send it text.
    ShellTestTextInput textInput;
    f::setSdlTextInputHandler(&textInput);
    f::AppDelegate::setApp(new ShellClearingApp(hooks.calls, &f::TouchTable::instance()));
    f::SdlShell shell;
    std::string error;
    ASSERT_EQ(shell.start(settings, error), f::SdlShell::Started) << error;
    // step() returns false once the shell has ended, here through the script's quit.
    while (shell.step()) {
    }
    EXPECT_EQ(shell.frames(), 18);  // ticks 0 to 17; the quit at 300 ms lands before tick 18's frame
    // The first touch lands before the first frame: the table takes it, no
    // state hears of it.
    const std::vector<std::string> touches = {
        "touchMoved 0 140 50 40 0 1.000000", "touchEnded 0 140 50",
        "touchBegan 0 10 20 1.000000",  "touchMoved 0 30 20 20 0 1.000000",  "touchEnded 0 30 20",
    };
    // After the entry and its position come the distances since the last position: 140 - 100 = 40
    // for the finger, 30 - 10 = 20 for the mouse, which arrives as entry 0 like a finger.
    EXPECT_EQ(callsStartingWith("touch"), touches);
    EXPECT_EQ(callsStartingWith("key"), (std::vector<std::string>{"key Escape down", "key Escape up"}));
    const std::vector<std::string> text = {"text abcdefghijklmnopqrstuvwxyz012", "text \xe2\x82\xac!",
                                           "compose 1 2 ab"};
    // An SDL text event holds 31 bytes and a terminator. The 29 ASCII characters and the
    // three-byte euro sign make 32, so the cut falls before the sign and not inside it: 29 bytes
    // first, then the sign and the exclamation mark.
    EXPECT_EQ(textInput.seen, text);
    // The last nine calls are the closing sequence, whose order is checked: data is saved before
    // the terminate call, and the application is destroyed after its deinit, as the very last
    // step.
    const std::vector<std::string> tail(hooks.calls.end() - 9, hooks.calls.end());
    const std::vector<std::string> closing = {
        "logApplicationResignActive",  "audioPause",           "logApplicationDidEnterBackground",
        "saveLocalData",               "app state 0",          "logApplicationWillTerminate",
        "supportClearMetadata",        "app deinit",           "app destroyed"};
    EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.end()), closing);
    EXPECT_TRUE(shell.isTerminated());

    // The recording reads back as the script's events.
    std::vector<f::ScriptEvent> played, recorded;
    f::ScriptError scriptError;
    ASSERT_TRUE(f::InputScript::load(settings.scriptFile, played, scriptError));
    ASSERT_TRUE(f::InputScript::load(settings.recordInput, recorded, scriptError)) << scriptError.describe();
    std::vector<std::string> playedLines, recordedLines;
    // Both lists go through InputScript::format, so parsed events are compared and not the text of
    // the files, whose comment line and spacing may differ.
    for (const auto& e : played) {
        if (e.kind != f::ScriptEvent::Kind::Text)  // recorded in its two chunks
            playedLines.push_back(f::InputScript::format(e));
    }
    // Window events are dropped here as well: the script contains none, so those in the recording
    // came from the shell's own window.
    for (const auto& e : recorded) {
        if (e.kind != f::ScriptEvent::Kind::Text && e.kind != f::ScriptEvent::Kind::Window)
            recordedLines.push_back(f::InputScript::format(e));
    }
    EXPECT_EQ(recordedLines, playedLines);
}

// Follows one run through loss of focus, an alert, an ad and a resize, with multisampling asked
// for in the settings.
TEST_F(SdlShellHeadless, ClearedColourReadsBackAndAlertsAndAdsFollowTheScript) {
    settings.scriptFile = writeScript("alerts.txt",
                                      "0 window focus-lost\n"
                                      "50 alert 0\n"
                                      "50 window focus-gained\n"
                                      "100 ad skipped\n"
                                      "150 window resize 200 100\n");
    // Another test may have left the same colour here; zeroing makes sure that the bytes checked
    // below come from this run.
    std::fill(g_clearedPixel, g_clearedPixel + 4, 0);
    f::DeviceProfile::detect("x86_64");  // multisampling on
    settings.multisampling = 1;          // by name: on the software renderer too
    f::AppDelegate::setApp(new ShellClearingApp(hooks.calls, &f::TouchTable::instance()));
    f::SdlShell shell;
    std::string error;
    ASSERT_EQ(shell.start(settings, error), f::SdlShell::Started) << error;
    // Granted because the setting asks for it. With the setting left alone the profile's wish is
    // dropped on a software renderer, as a later test shows.
    EXPECT_TRUE(shell.multisamplingGranted());
    EXPECT_TRUE(f::DeviceProfile::multisampling);
    // Both are up before the first step, so the script's answers at 50 and 100 ms find something
    // to answer. The alert's button carries the tag 5.
    f::Platform::showSystemAlert("Title", "Text", "OK", 5);
    f::Platform::showAd("rewardedVideo");
    // Drops the start-up calls, so that the next take() returns what happened during the steps.
    hooks.take();
    // Stays -1 if the inactive state is never seen. The loop keeps the latest count, so a frame
    // drawn while inactive would raise it above the expected 0; one check covers both.
    long framesWhileInactive = -1;
    while (shell.step()) {
        if (shell.delegate().state() == f::AppDelegate::State::Inactive)
            framesWhileInactive = shell.frames();
    }
    EXPECT_EQ(framesWhileInactive, 0);  // no frame between focus lost and gained
    // Exact even with multisampling: a clear gives the samples of a pixel the same colour, so
    // resolving them changes nothing.
    EXPECT_EQ(g_clearedPixel[0], 51);
    EXPECT_EQ(g_clearedPixel[1], 102);
    EXPECT_EQ(g_clearedPixel[2], 153);
    const std::vector<std::string> calls = hooks.take();
    // The script's "alert 0" picks the button by its index, while the hook reports the tag given
    // to showSystemAlert, hence 5 and not 0.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "onSystemAlertButton 5"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "onRewardedVideoFinished"), calls.end());
    // The resize at 150 ms is the script's last line, so the last metrics reported must be its 200
    // x 100.
    EXPECT_EQ(hooks.lastMetrics.pixelWidth, 200);
    EXPECT_EQ(hooks.lastMetrics.pixelHeight, 100);
}

// The last frame an alert application read back, whole (it outlives the
// application).
f::ImageBuffer g_alertFrame;

// Clears to a colour and reads the whole frame back once it is drawn.
class ShellAlertApp : public ShellClearingApp {
public:
    using ShellClearingApp::ShellClearingApp;
    // Hooks in after the frame is drawn, not in render, because the picture has to include the
    // alert that lies over the application's own drawing.
    void frameDrawn() override {
        g_alertFrame.width = 320;
        g_alertFrame.height = 180;
        g_alertFrame.format = 0;
        // Size and format must be set first, since the buffer is sized from them. The read below
        // writes 320 * 180 * 4 = 230400 bytes into it without any check of its own.
        g_alertFrame.allocate();
        glReadPixels(0, 0, 320, 180, GL_RGBA, GL_UNSIGNED_BYTE, g_alertFrame.pixels.data());
        // Rows bottom-up from GL: top-down as the goldens are.
        const size_t row = 320 * 4;
        // Half the height is enough: row 0 trades with 179, row 89 with 90. Running on to 180
        // would swap the rows back again.
        for (size_t y = 0; y < 90; ++y)
            std::swap_ranges(g_alertFrame.pixels.begin() + long(y * row), g_alertFrame.pixels.begin() + long((y + 1) * row),
                             g_alertFrame.pixels.begin() + long((179 - y) * row));
    }
};

// An alert is drawn over the frame, readable, and answered by a click on
// its button: a press outside its buttons, or a press on one and release
// on the other, answers nothing, and while it is up no press reaches the
// game (keys still do; F1 answers the first button).
TEST_F(SdlShellHeadless, AnAlertIsDrawnOverTheFrameAndItsButtonTakesTheClick) {
    // The window this process's headless shells share: 320 x 180 (the
    // alert shrinks to fit it).
    f::AlertLayout layout;
    // Lays the alert out as the shell will, so the clicks below follow the buttons if the layout
    // changes. Accept comes first here, although showSystemAlert3 is passed it second.
    ASSERT_TRUE(layout.lay("Terms of Service", "Please read and accept our terms to play.", {"Accept", "Read the terms"},
                           320, 180, 1.0f));
    const f::AlertLayout::Rect accept = layout.buttons[0];
    const f::AlertLayout::Rect read = layout.buttons[1];
    // The middle of a button as the script writes a position, "x y": a button with x 40 and w 100
    // gives 90.
    const auto at = [](const f::AlertLayout::Rect& r) {
        return std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2);
    };
    // Three attempts that must not answer come first: a click in the corner, a press on Accept
    // released on the other button, and a finger pressing a button but lifting in the corner. Then
    // a key, the real click on Accept at 200 ms, and a last click for the game.
    settings.scriptFile = writeScript("alert.txt",
                                      "50 mouse down 5 5\n"
                                      "60 mouse up 5 5\n"
                                      "70 mouse down " + at(accept) + "\n"
                                      "80 mouse up " + at(read) + "\n"
                                      "90 down 1 " + at(read) + "\n"
                                      "100 up 1 5 5\n"
                                      "150 key down Escape\n"
                                      "200 mouse down " + at(accept) + "\n"
                                      "210 mouse up " + at(accept) + "\n"
                                      "260 mouse down 5 5\n"
                                      "270 mouse up 5 5\n");
    f::AppDelegate::setApp(new ShellAlertApp(hooks.calls, &f::TouchTable::instance()));
    f::SdlShell shell;
    std::string error;
    ASSERT_EQ(shell.start(settings, error), f::SdlShell::Started) << error;
    // Shown before the first step, so the first frame already has it. Accept carries the tag 0,
    // which the click must report; the null label leaves the third button out.
    f::Platform::showSystemAlert3("Terms of Service", "Please read and accept our terms to play.", "Read the terms", 1,
                                  "Accept", 0, nullptr, -1);
    // Two steps are ticks 0 and 1. The script's first line is due at 50 ms, tick 3, so the picture
    // shows the alert before any input.
    for (int i = 0; i < 2; ++i)
        shell.step();
    // Drawn: the panel's colour in its middle, the first button green, the
    // frame dimmed around it.
    const auto pixel = [](int x, int y) { return &g_alertFrame.pixels[size_t((y * 320 + x) * 4)]; };
    EXPECT_TRUE(kvtest::matchesGolden(g_alertFrame, "platform/sdl/golden/alert.png", {8, 0.01}));
    // The corner lies outside the panel. Undimmed, its blue would be 153; the limit is 153 / 2 =
    // 76, so the frame must have lost at least half its brightness there.
    const uint8_t* edge = pixel(1, 1);
    EXPECT_LT(edge[2], 153 / 2) << "the frame behind is dimmed";
    // Green has to lead red by more than 40, so a grey or white button fails.
    const uint8_t* button = pixel(accept.x + 4, accept.y + 4);
    EXPECT_GT(button[1], button[0] + 40) << "the expected button is green";
    // Keys go on reaching the game; the presses are the alert's.
    while (shell.step()) {
    }
    // These two are the press at 260 ms and its release; the mouse and finger events from 50 to
    // 210 ms left no touch call behind.
    EXPECT_TRUE(callsStartingWith("touch").size() == 2u) << "only the press after the answer";
    EXPECT_EQ(callsStartingWith("touchBegan"), (std::vector<std::string>{"touchBegan 0 5 5 1.000000"}));
    EXPECT_EQ(callsStartingWith("key"), (std::vector<std::string>{"key Escape down"}));
    EXPECT_EQ(callsStartingWith("onSystemAlertButton"), (std::vector<std::string>{"onSystemAlertButton 0"}));
    EXPECT_FALSE(f::Platform::isAlertShown());
}

// A script is read as a whole before anything starts, so one bad line refuses it all, even when
// the lines before it are good.
TEST_F(SdlShellHeadless, RefusedScriptEndsBeforeAnyFrame) {
    // Line numbers count from 1. The first script's opening line is valid, yet its touch must not
    // be played; the third goes from 10 ms back to 5.
    const std::pair<const char*, const char*> cases[] = {
        {"0 down 0 1 1\n5 down 12 1 1\n", "line 2: finger 12 outside 0-9"},
        {"0 key down NoSuchKey\n", "line 1: unknown key name"},
        {"10 quit\n5 quit\n", "line 2: time goes back"},
    };
    for (const auto& [text, reason] : cases) {
        settings.scriptFile = writeScript("bad.txt", text);
        f::AppDelegate::setApp(new kvshelltest::RecordingApp(hooks.calls));
        // Clears what setting up this application and the round before it recorded, so the empty
        // list below shows that start called nothing.
        hooks.take();
        f::SdlShell shell;
        std::string error;
        EXPECT_EQ(shell.start(settings, error), f::SdlShell::BadInput) << text;
        // Looks for the reason anywhere in the message, which may say more around it.
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_TRUE(hooks.take().empty()) << text;
    }
    // runShellMain answers 2 for input or options it cannot use, 1 when there is no window and 0
    // for a normal end. The first argument is the length of the array and has to be changed with
    // it.
    const char* args[] = {"shell", "--headless", "--script", "/nonexistent/script.txt"};
    EXPECT_EQ(f::runShellMain(4, args, new kvshelltest::RecordingApp(hooks.calls)), 2);
    const char* badOption[] = {"shell", "--frobnicate"};
    EXPECT_EQ(f::runShellMain(2, badOption, new kvshelltest::RecordingApp(hooks.calls)), 2);
}

TEST_F(SdlShellHeadless, NoDisplayForAWindowEndsStartUpWithExitOne) {
    // Without any display a desktop window cannot be made.
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY"};
    // The value is copied because getenv's pointer need not survive unsetenv. The flag is kept
    // apart from it, since an unset variable and one set to nothing would both be saved as an
    // empty string.
    std::string saved[2];
    bool had[2];
    for (int i = 0; i < 2; ++i) {
        const char* value = std::getenv(names[i]);
        had[i] = value != nullptr;
        saved[i] = value ? value : "";
        unsetenv(names[i]);
    }
    // Fresh settings in place of the fixture's, which are headless and would never ask for a
    // display.
    f::ShellSettings windowed;
    windowed.headless = 0;
    f::SdlShell shell;
    std::string error;
    EXPECT_EQ(shell.start(windowed, error), f::SdlShell::NoWindow);
    EXPECT_FALSE(error.empty());
    const char* args[] = {"shell", "--windowed"};
    EXPECT_EQ(f::runShellMain(2, args, new kvshelltest::RecordingApp(hooks.calls)), 1);
    // The application handed to runShellMain must not have been initialised when the window could
    // not be made.
    EXPECT_EQ(callsStartingWith("app init").size(), 0u);
    // Later tests share this environment. The checks above are EXPECTs, which carry on after a
    // failure, so this loop is still reached; an ASSERT among them could skip it.
    for (int i = 0; i < 2; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
    }
}

TEST_F(SdlShellHeadless, RefusedMultisamplingRetriesWithoutAndTurnsTheFlagOff) {
    f::DeviceProfile::detect("x86_64");
    settings.multisampling = 1;
    // Far more samples than the driver is expected to give, so the first framebuffer fails and
    // start has to try again without multisampling.
    f::SdlGlSurface::setRequestedSamples(1024);
    f::AppDelegate::setApp(new ShellClearingApp(hooks.calls, &f::TouchTable::instance()));
    // Without a script nothing else would end run(); two frames are enough to show that drawing
    // works after the second try.
    settings.maxFrames = 2;
    {
        f::SdlShell shell;
        std::string error;
        // Standard error is captured around start alone. The capture ends and the sample count
        // goes back to 4 before the ASSERT, which could otherwise leave both changed for the next
        // test.
        testing::internal::CaptureStderr();
        const int started = shell.start(settings, error);
        const std::string log = testing::internal::GetCapturedStderr();
        f::SdlGlSurface::setRequestedSamples(4);
        ASSERT_EQ(started, f::SdlShell::Started) << error;
        EXPECT_FALSE(shell.multisamplingGranted());
        EXPECT_FALSE(f::DeviceProfile::multisampling);
        EXPECT_NE(log.find("Failed to make complete framebuffer object 8cdd"), std::string::npos) << log;
        shell.run();
    }
    // The failed try adds no frame of its own: exactly the two allowed ones were rendered.
    EXPECT_EQ(callsStartingWith("app render").size(), 2u);
    EXPECT_EQ(g_clearedPixel[2], 153);
}

// The sixth name mentions LLVM too but belongs to real hardware, so that word alone must not
// decide. An empty or null name counts as not software.
TEST(SdlGlSurfaceRenderer, SoftwareRenderersAreToldByTheirNames) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f::SdlGlSurface::isSoftwareRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "null");
}

// Here the profile wants multisampling and the settings don't insist. On a software renderer start
// drops it, clears the profile's flag and prints one line about it.
TEST_F(SdlShellHeadless, TheProfilesMultisamplingIsLeftOutOnASoftwareRendererAndSaidSo) {
    std::fill(g_clearedPixel, g_clearedPixel + 4, 0);
    f::DeviceProfile::detect("x86_64");  // the profile asks for 4 samples
    f::AppDelegate::setApp(new ShellClearingApp(hooks.calls, &f::TouchTable::instance()));
    settings.maxFrames = 2;
    // The profile is detected anew in each round because the first start turned its multisampling
    // flag off; otherwise the second shell would have nothing to refuse.
    for (int run = 0; run < 2; ++run) {
        // The second shell takes the first one's kept window, as it is.
        f::DeviceProfile::detect("x86_64");
        // The first shell deleted its application when it ended, so the second round needs its
        // own; round 0 uses the one set above.
        if (run == 1)
            f::AppDelegate::setApp(new ShellClearingApp(hooks.calls, &f::TouchTable::instance()));
        f::SdlShell shell;
        std::string error;
        testing::internal::CaptureStdout();
        const int started = shell.start(settings, error);
        const std::string said = testing::internal::GetCapturedStdout();
        ASSERT_EQ(started, f::SdlShell::Started) << error;
        EXPECT_FALSE(shell.multisamplingGranted()) << run;
        EXPECT_FALSE(f::DeviceProfile::multisampling) << run;
        if (run == 0) {
            EXPECT_NE(said.find("draws in software: no multisampling (--multisampling on asks for it)"),
                      std::string::npos)
                << said;
            // One newline means one line: start must print nothing besides this message.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
        shell.run();
        EXPECT_EQ(g_clearedPixel[2], 153) << run;
    }
}

// Draws a near red square, then a far green one over it with the depth test
// on: where depth works the red one stays in front. Frame 2 first reads the
// window's own framebuffer, which frame 1's swap left there.
GLuint g_depthProgram = 0;
// The first holds the middle pixel of the frame being drawn, the second the same pixel of the
// window itself.
uint8_t g_depthPixel[4];
uint8_t g_windowPixel[4];
// Starts at -1, so that a render that never ran differs from a framebuffer reporting 0 bits.
int g_depthBitsSeen = -1;

class DepthDrawingApp : public kvshelltest::RecordingApp {
public:
    using kvshelltest::RecordingApp::RecordingApp;
    void render() override {
        // Before drawing frame 2, framebuffer 0 is bound just long enough to read it. The earlier
        // binding is put back because the shell may be drawing into a target of its own; with 0
        // left bound, this frame would bypass it.
        if (++m_frames == 2) {
            GLint frame = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frame);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glReadPixels(160, 90, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, g_windowPixel);
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(frame));
        }
        // GL never hands out 0 as a program name, so 0 stands for not made yet. Building waits
        // until the first render, when a context is current.
        if (g_depthProgram == 0)
            g_depthProgram = makeProgram();
        // Asks about the framebuffer bound now, so a target with its own depth counts even where
        // the window has none.
        glGetIntegerv(GL_DEPTH_BITS, &g_depthBitsSeen);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClearDepthf(1.0f);
        // A depth clear obeys the depth mask: with writing off, old depth values would survive the
        // glClear below.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glUseProgram(g_depthProgram);
        // There is no projection, so z maps to depth as (z + 1) / 2: red lies at 0.25, green at
        // 0.75. GL_LESS rejects the later green; without a working depth buffer it would cover the
        // red.
        square(-0.5f, 1.0f, 0.0f);
        square(0.5f, 0.0f, 1.0f);
        glDisable(GL_DEPTH_TEST);
        // The middle of 320 x 180, well inside both squares, which span x 80 to 240 and y 45 to
        // 135.
        glReadPixels(160, 90, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, g_depthPixel);
    }

private:
    int m_frames = 0;
    // The corners come from client memory, so no array buffer may be bound, or the pointer would
    // be taken as an offset into it. The draw call reads them before it returns, which makes a
    // local array sufficient.
    static void square(float z, float red, float green) {
        const float v[] = {-0.5f, -0.5f, z, 0.5f, -0.5f, z, 0.5f, 0.5f, z, -0.5f, 0.5f, z};
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, v);
        glEnableVertexAttribArray(0);
        glUniform4f(glGetUniformLocation(g_depthProgram, "u_colour"), red, green, 0.0f, 1.0f);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    static GLuint makeProgram() {
        const char* vertex = "attribute vec3 a_pos; void main() { gl_Position = vec4(a_pos, 1.0); }";
        const char* fragment = "precision mediump float; uniform vec4 u_colour; void main() { gl_FragColor = u_colour; }";
        const GLuint program = glCreateProgram();
        // Deleting a shader right after attaching it merely marks it; it lives on until the
        // program lets go of it, so no handles need keeping.
        for (const auto& [kind, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
            const GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        // Takes effect at the next link, so it has to come before glLinkProgram; square() relies
        // on the position being attribute 0.
        glBindAttribLocation(program, 0, "a_pos");
        glLinkProgram(program);
        return program;
    }
};

TEST_F(SdlShellHeadless, ADisplayWithFewOrNoDepthBitsFallsBackSaysSoAndStillHidesWhatIsBehind) {
    const struct {
        int offered;
        const char* said;
        bool standIn;
    } cases[] = {
        {16, "display: no 24-bit depth buffer: drawing with 16 bits", false},
        {0, "display: no depth buffer: frames are drawn into a target with one of its own", true},
    };
    // Turned off so that no message about multisampling joins the single line each case expects.
    settings.multisampling = 0;
    // Two frames are needed: the second one reads what the first left on the window.
    settings.maxFrames = 2;
    for (const auto& c : cases) {
        // A kept window has its depth already: this display is a new one.
        f::SdlGlSurface::releaseKeptWindow();
        f::SdlGlSurface::setOfferedDepthBits(c.offered);
        f::AppDelegate::setApp(new DepthDrawingApp(hooks.calls));
        // The results and the program name are reset for each case: values from the 16-bit round
        // could make the next one pass, and the old program has been deleted.
        std::fill(g_depthPixel, g_depthPixel + 4, 0);
        std::fill(g_windowPixel, g_windowPixel + 4, 0);
        g_depthBitsSeen = -1;
        g_depthProgram = 0;
        {
            f::SdlShell shell;
            std::string error;
            testing::internal::CaptureStdout();
            const int started = shell.start(settings, error);
            const std::string said = testing::internal::GetCapturedStdout();
            // Put back before the ASSERT, so a failed start does not leave the limited depth to
            // later tests.
            f::SdlGlSurface::setOfferedDepthBits(-1);
            ASSERT_EQ(started, f::SdlShell::Started) << error;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            shell.run();
            // Deleted inside the block, while the shell that drew with it still exists.
            glDeleteProgram(g_depthProgram);
        }
        // Drops the window made with reduced depth, or the next shell would take it over.
        f::SdlGlSurface::releaseKeptWindow();
        // Holds for the display without depth as well, because the frame's own target then
        // supplies it.
        EXPECT_GE(g_depthBitsSeen, 16) << c.offered;
        // The near red square in front, in the frame and on the window.
        EXPECT_EQ(g_depthPixel[0], 255) << c.offered;
        EXPECT_EQ(g_depthPixel[1], 0) << c.offered;
        EXPECT_EQ(g_windowPixel[0], 255) << c.offered;
        EXPECT_EQ(g_windowPixel[1], 0) << c.offered;
        EXPECT_EQ(g_windowPixel[3], 255) << c.offered;
    }
}

TEST_F(SdlShellHeadless, SigtermClosesLikeTheWindow) {
    // An hour away, so the script cannot be what ends the ten steps below.
    settings.scriptFile = writeScript("long.txt", "3600000 quit\n");
    f::AppDelegate::setApp(new kvshelltest::RecordingApp(hooks.calls));
    f::SdlShell shell;
    std::string error;
    ASSERT_EQ(shell.start(settings, error), f::SdlShell::Started) << error;
    // One step gets the application running; take() then drops the calls so far, leaving the
    // closing sequence alone to compare.
    shell.step();
    hooks.take();
    // raise returns after the handler has run. With the default action the test program would die
    // here, so the signal must already be handled once the shell has started.
    ASSERT_EQ(raise(SIGTERM), 0);
    // The signal is acted on in a later step; the limit of ten keeps a shell that misses it from
    // looping on until the script's quit.
    for (int i = 0; i < 10 && shell.step(); ++i) {
    }
    EXPECT_TRUE(shell.isTerminated());
    const std::vector<std::string> closing = {"logApplicationResignActive", "audioPause",
                                              "logApplicationDidEnterBackground", "saveLocalData", "app state 0",
                                              "logApplicationWillTerminate", "supportClearMetadata", "app deinit",
                                              "app destroyed"};
    EXPECT_EQ(hooks.take(), closing);
}

// This device model belongs to performance tier 0, where a frame covers two ticks. The quit at 500
// ms is tick 30, which leaves 15 frames, and updates are 1/30 s long.
TEST_F(SdlShellHeadless, TierZeroScriptDrawsEverySecondTick) {
    f::DeviceProfile::detect("iPod4,1");
    settings.scriptFile = writeScript("slow.txt", "0 down 0 1 1\n500 quit\n");
    f::AppDelegate::setApp(new kvshelltest::RecordingApp(hooks.calls));
    f::SdlShell shell;
    std::string error;
    ASSERT_EQ(shell.start(settings, error), f::SdlShell::Started) << error;
    while (shell.step()) {
    }
    EXPECT_EQ(shell.frames(), 15);  // ticks 0, 2, ..., 28 before the quit at tick 30
    EXPECT_EQ(callsStartingWith("app update 0.033333").size(), 14u);
}

// Goes through the command line instead of the settings. The limit counts drawn frames, not ticks,
// which differ on this tier 0 model: three renders, then exit code 0.
TEST_F(SdlShellHeadless, FrameLimitClosesAfterThatManyFrames) {
    // Kept in a named string because args stores its c_str() pointer, which must stay valid
    // through the call.
    const std::string sinks = folder + "/main-sinks";
    const char* args[] = {"shell", "--headless", "--width", "320", "--height", "180", "--frames", "3",
                          "--sink-folder", sinks.c_str(), "--model", "iPod4,1"};
    EXPECT_EQ(f::runShellMain(12, args, new kvshelltest::RecordingApp(hooks.calls)), 0);
    EXPECT_EQ(callsStartingWith("app render").size(), 3u);
    EXPECT_EQ(f::DeviceProfile::performanceTier, 0);
    EXPECT_TRUE(std::filesystem::exists(sinks + "/ads.jsonl"));
}

}  // namespace

namespace {

// Raises a script mark at its thirtieth frame.
class MarkingApp : public kvshelltest::RecordingApp {
public:
    using kvshelltest::RecordingApp::RecordingApp;
    int frames = 0;
    void render() override {
        kvshelltest::RecordingApp::render();
        // Compared for equality, so the mark goes up once; counting starts at 1, which makes this
        // the thirtieth render.
        if (++frames == 30)
            f::ScriptMarks::raise("test ready");
    }
};

TEST_F(SdlShellHeadless, AWaitHoldsTheLaterLinesUntilItsMarkAndGivesUpAtLast) {
    // Marks outlive a shell: one left up from before would end the wait at once. Lowering goes by
    // prefix and covers both names used here.
    f::ScriptMarks::lowerAll("test ");
    // The quit 100 ms after the wait comes 6 ticks after the mark, not at
    // tick 6; a mark that never comes holds two minutes of game time.
    settings.scriptFile = writeScript("wait.txt", "0 wait mark test ready\n100 quit\n");
    f::AppDelegate::setApp(new MarkingApp(hooks.calls, &f::TouchTable::instance()));
    {
        f::SdlShell shell;
        std::string error;
        ASSERT_EQ(shell.start(settings, error), f::SdlShell::Started) << error;
        while (shell.step()) {
        }
        // 30 frames up to the mark plus 6 ticks for the 100 ms make 36; two more are allowed for
        // the steps in which the mark is noticed.
        EXPECT_GE(shell.frames(), 36);
        EXPECT_LE(shell.frames(), 38);
    }
    f::ScriptMarks::lowerAll("test ");
    settings.scriptFile = writeScript("never.txt", "0 wait mark test never\n100 quit\n");
    f::AppDelegate::setApp(new kvshelltest::RecordingApp(hooks.calls, &f::TouchTable::instance()));
    f::SdlShell shell;
    std::string error;
    ASSERT_EQ(shell.start(settings, error), f::SdlShell::Started) << error;
    while (shell.step()) {
    }
    // Two minutes at 60 frames a second are 7200 frames, after which the wait gives up and the
    // quit follows 6 ticks later, within the 8 allowed.
    EXPECT_GE(shell.frames(), 120 * 60);
    EXPECT_LE(shell.frames(), 120 * 60 + 8);
    f::ScriptMarks::lowerAll("test ");
}

}  // namespace

namespace {

// Tells the shell how many ticks of the script's clock each frame ran.
class FrameTicksApp : public kvshelltest::RecordingApp {
public:
    // Takes a plain function pointer, so the cases below can pass lambdas as long as they capture
    // nothing.
    FrameTicksApp(std::vector<std::string>& calls, long (*ticksOf)(int frame))
        : kvshelltest::RecordingApp(calls), m_ticksOf(ticksOf) {}
    // Reports the ticks anew in each update, with frames counted from 0. The base update is not
    // called, so these updates leave no record.
    void update() override { f::ScriptMarks::setFrameTicks(m_ticksOf(m_frames++)); }

private:
    long (*m_ticksOf)(int frame);
    int m_frames = 0;
};

TEST_F(SdlShellHeadless, EachFrameMovesTheScriptsClockByTheTicksItRan) {
    // The quit is due 30 ticks in: after 30 frames that count one each, 20
    // more where the first 20 ran none (a run waiting for its server), 15
    // where each ran two (a battle catching up).
    struct Case {
        const char* name;
        long (*ticksOf)(int frame);
        int frames;
    };
    const Case cases[] = {
        {"one a frame", [](int) { return 1L; }, 30},
        {"none in the first 20", [](int frame) { return frame < 20 ? 0L : 1L; }, 50},
        {"two a frame", [](int) { return 2L; }, 15},
    };
    settings.scriptFile = writeScript("ticks.txt", "500 quit\n");
    for (const Case& c : cases) {
        // Names the case in a failure message, since the same checks run for all three.
        SCOPED_TRACE(c.name);
        f::AppDelegate::setApp(new FrameTicksApp(hooks.calls, c.ticksOf));
        f::SdlShell shell;
        std::string error;
        ASSERT_EQ(shell.start(settings, error), f::SdlShell::Started) << error;
        while (shell.step()) {
        }
        // The case's count is the least possible; up to two more frames are allowed around the
        // quit.
        EXPECT_GE(shell.frames(), c.frames);
        EXPECT_LE(shell.frames(), c.frames + 2);
    }
}

}  // namespace
