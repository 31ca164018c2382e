// A real X11 window under Xvfb: the parent test starts xvfb-run on this very
// program, which then runs the window test (disabled in ordinary runs, since
// those have no display of their own).
#include "platform/sdl/SdlShell.h"
#include "platform/shell/TouchTable.h"

#include "platform/ShellTestSupport.h"
#include "support/gfx/HeadlessGl.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

uint8_t g_xvfbPixel[4];

class XvfbClearingApp : public kvshelltest::RecordingApp {
public:
    using kvshelltest::RecordingApp::RecordingApp;
    void render() override {
        glClearColor(0.8f, 0.2f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, g_xvfbPixel);
    }
    void update() override {}
};

std::vector<Uint8> g_xvfbWindowEvents;

int noteXvfbWindowEvent(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT)
        g_xvfbWindowEvents.push_back(event->window.event);
    return 0;
}

Uint32 wakeXvfbShell(Uint32 interval, void*) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    return interval;
}

// The calling thread's GLX context, null where no GLX library is loaded.
void* currentGlxContext() {
    void* glx = dlopen("libGLX.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!glx)
        return nullptr;
    using Current = void* (*)();
    const auto current = reinterpret_cast<Current>(dlsym(glx, "glXGetCurrentContext"));
    void* context = current ? current() : nullptr;
    dlclose(glx);
    return context;
}

// True when want appears in calls in this order (other calls between).
bool containsInOrder(const std::vector<std::string>& calls, const std::vector<std::string>& want) {
    size_t next = 0;
    for (const std::string& call : calls) {
        if (next < want.size() && call == want[next])
            ++next;
    }
    return next == want.size();
}

class ShellXvfbWindow : public kvshelltest::ShellEnvironment {};

TEST_F(ShellXvfbWindow, DISABLED_InRealWindow) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "runs under xvfb-run only";
    ASSERT_TRUE(kvtest::HeadlessGl::instance().ok()) << kvtest::HeadlessGl::instance().error();
    kvtest::HeadlessGl::instance().releaseCurrent();
    f::DeviceProfile::detect("x86_64");
    f::TouchTable::instance().reset();
    f::AppDelegate::setApp(new XvfbClearingApp(hooks.calls, &f::TouchTable::instance()));
    f::ShellSettings settings;
    settings.headless = 0;
    settings.width = 320;
    settings.height = 180;
    settings.multisampling = 1;  // by name: on the software renderer too
    // Watching from before the window exists: its first focus may come at once.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER), 0) << SDL_GetError();
    SDL_AddEventWatch(noteXvfbWindowEvent, nullptr);
    f::SdlShell shell;
    std::string error;
    ASSERT_EQ(shell.start(settings, error), f::SdlShell::Started) << error;
    EXPECT_TRUE(shell.multisamplingGranted());
    // Through GLX, whose swap puts the frame to the server by shared memory.
    EXPECT_NE(currentGlxContext(), nullptr);
    // Keeps a blocked (inactive) shell waking up, so every wait below ends.
    const SDL_TimerID timer = SDL_AddTimer(50, wakeXvfbShell, nullptr);
    auto stepUntil = [&](auto done) {
        for (int i = 0; i < 600 && !done(); ++i)
            shell.step();
        return done();
    };
    auto sawWindowEvent = [](Uint8 event) {
        return std::find(g_xvfbWindowEvents.begin(), g_xvfbWindowEvents.end(), event) != g_xvfbWindowEvents.end();
    };

    SDL_RaiseWindow(shell.window());
    SDL_SetWindowInputFocus(shell.window());
    EXPECT_TRUE(stepUntil([&] { return sawWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED) && shell.frames() >= 3; }));
    EXPECT_EQ(g_xvfbPixel[0], 204);
    EXPECT_EQ(g_xvfbPixel[1], 51);
    EXPECT_EQ(g_xvfbPixel[2], 102);
    EXPECT_EQ(g_xvfbPixel[3], 255);

    hooks.take();
    SDL_HideWindow(shell.window());
    EXPECT_TRUE(stepUntil([&] { return shell.delegate().state() == f::AppDelegate::State::Background; }));
    const long framesHidden = shell.frames();
    const std::vector<std::string> hidden = hooks.take();
    EXPECT_TRUE(containsInOrder(hidden, {"logApplicationResignActive", "audioPause", "logApplicationDidEnterBackground",
                                         "saveLocalData", "app state 0"}));
    SDL_ShowWindow(shell.window());
    EXPECT_TRUE(stepUntil([&] { return shell.delegate().state() == f::AppDelegate::State::Active && shell.frames() > framesHidden; }));
    EXPECT_TRUE(containsInOrder(hooks.take(), {"logApplicationWillEnterForeground", "app state 1",
                                               "logApplicationDidBecomeActive", "audioResume"}));

    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(stepUntil([&] { return shell.isTerminated(); }));
    EXPECT_TRUE(containsInOrder(hooks.take(), {"logApplicationResignActive", "saveLocalData",
                                               "logApplicationWillTerminate", "supportClearMetadata"}));
    SDL_RemoveTimer(timer);
    SDL_DelEventWatch(noteXvfbWindowEvent, nullptr);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    std::string seen;
    for (Uint8 event : g_xvfbWindowEvents)
        seen += std::to_string(event) + " ";
    std::printf("window events: %s\n", seen.c_str());
}

// The window test above, run in this program under a fresh Xvfb server.
TEST(ShellXvfb, RealWindowUnderXvfb) {
    std::array<char, 4096> self{};
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    ASSERT_GT(length, 0);
    // A bare Xvfb has no session bus: without this, SDL's input-method set-up
    // makes libdbus try to autolaunch one, which fails and loses memory.
    const std::string command = "DBUS_SESSION_BUS_ADDRESS=disabled: xvfb-run -a -s '-screen 0 1024x768x24' '" + std::string(self.data(), size_t(length)) +
                                "' --gtest_also_run_disabled_tests --gtest_filter=ShellXvfbWindow.DISABLED_InRealWindow "
                                "2>&1";
    // A sharded ctest run must not shard the child's single test away.
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer;
    size_t got;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    // The child ran the window test and it passed (not filtered away).
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

}  // namespace
