#pragma once

#include "platform/input/InputScript.h"
#include "platform/shell/AppDelegate.h"
#include "platform/shell/GLView.h"
#include "platform/shell/RootViewController.h"
#include "platform/shell/ShellSettings.h"
#include "platform/shell/WindowPlacement.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace f {

class AppInterface;
class SdlGlSurface;

// The desktop shell on SDL2: a window (or SDL's offscreen driver when
// headless) with an OpenGL ES 2.0 context (GLX in an X11 window, else EGL),
// the frame loop paced to the device's rate, window events turned into the
// life-cycle, the left mouse button as one finger, touches, keys and the
// scripted input.
class SdlShell {
public:
    // start() results: 0 running, 1 no window or context, 2 refused script or
    // recording file (nothing ran).
    enum StartResult { Started = 0, NoWindow = 1, BadInput = 2 };

    SdlShell();
    ~SdlShell();
    SdlShell(const SdlShell&) = delete;
    SdlShell& operator=(const SdlShell&) = delete;

    // Reads the script, opens the window and the context, launches (the
    // application then counts as active). The application object is the one
    // given to AppDelegate::setApp.
    int start(const ShellSettings& settings, std::string& error);
    // One pass: due script events, the pending events, then one frame when
    // the display link runs. Blocks for an event while inactive in a live
    // run. False once terminated.
    bool step();
    // Steps until termination; the exit status (0).
    int run();
    // This run's window place is not kept for the next one (a run that
    // writes nothing, as one whose data was refused).
    void forgetWindowPlace() { m_settings.windowFile.clear(); }

    void handleEvent(const SDL_Event& event);

    SDL_Window* window() const { return m_window; }
    GLView& view() { return *m_view; }
    AppDelegate& delegate() { return *m_delegate; }
    RootViewController& controller() { return m_controller; }
    long frames() const { return m_frames; }
    bool isTerminated() const { return !m_delegate || m_delegate->isTerminated(); }
    bool multisamplingGranted() const;

private:
    ShellSettings m_settings;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<SdlGlSurface> m_surface;
    std::unique_ptr<GLView> m_view;
    RootViewController m_controller;
    std::unique_ptr<AppDelegate> m_delegate;
    bool m_sdlStarted = false;

    std::vector<ScriptEvent> m_script;
    size_t m_nextScript = 0;
    bool m_scripted = false;
    bool m_scriptMouseDown = false;
    long m_tick = 0;
    // Ticks the script was held by its waits (its times count after them)
    // and how long the current wait has held.
    long m_scriptHeld = 0;
    long m_waitHeld = 0;
    long m_frames = 0;
    uint64_t m_lastFrameTicks = 0;
    uint64_t m_originTicks = 0;
    bool m_originSet = false;

    std::FILE* m_record = nullptr;

    void pushDueScriptEvents();
    void pushScriptEvent(const ScriptEvent& event);
    bool validateScript(std::string& error) const;
    void recordEvent(const SDL_Event& event);
    uint32_t recordTime();
    void pollEvents();
    WindowPlace placeDesktopWindow() const;
    // Writes the desktop window's place for the next run.
    void keepWindowPlace();
    bool alertTakesPointer(bool down, int x, int y);
    void runFrame(double now, double later);
    void paceFrame();
    float pointToPixel() const;
    void shutdown();
};

// Process entry for a desktop build: options, device profile, sinks, then the
// shell around the application object (ownership passes). Exit status: 0
// after a normal close, 1 when no window or context could be made, 2 on bad
// options or a refused script.
int runShellMain(int argc, const char* const* argv, AppInterface* app);

}  // namespace f
