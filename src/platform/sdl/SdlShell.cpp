/*
 * Runs an app in an SDL window or without one, feeding it touches, keys and window events and
 * playing or recording input scripts. runShellMain() sets the process-wide settings, start()
 * builds surface, view and delegate, and run() repeats step() until the app is terminated.
 * Scripted input, except debug commands and waits, goes through SDL's own queue, so handleEvent()
 * treats and records it like live input. A scripted run counts time in ticks of 1/60 s, a live one
 * reads the performance counter. shutdown() takes the parts down in reverse order and may be
 * called twice.
 */
#include "platform/sdl/SdlShell.h"

#include "platform/device/SystemVersion.h"
#include "platform/input/ScriptMarks.h"
#include "platform/sdl/SdlEventHandler.h"
#include "platform/sdl/SdlGlSurface.h"
#include "platform/services/Platform.h"
#include "platform/shell/AppInterface.h"
#include "platform/shell/ShellHooks.h"
#include "platform/shell/WindowPlacement.h"
#include "foundation/system/File.h"
#include "platform/sink/JsonLinesSink.h"
#include "platform/store/DeferredCalls.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace f {

namespace {

// Not owned. Whoever sets it has to set null before the handler goes, as handleEvent() calls
// through it. There is one at a time: a new handler replaces the last.
SdlEventHandler* g_textInputHandler = nullptr;

// The mouse counts as one finger of its own.
constexpr uint64_t kMouseTouchKey = ~uint64_t(0);
// Scripted touches come from a touch device of this id.
constexpr SDL_TouchID kScriptTouchDevice = 0x5c71;

// Our user events: alert buttons and ad results from the script.
enum SdlShellUserCode { UserAlertButton = 1, UserAdResult = 2 };

// SDL_RegisterEvents hands out a new number with each call, so the static keeps the one that
// pushing, recording and handling all compare with.
Uint32 shellUserEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

// Keeps finger 0 of one device apart from finger 0 of another: devices 1 and 2 give
// 0x9e3779b97f4a7c15 and 0x3c6ef372fe94f82a. Within one device the xor alone tells the fingers
// apart. Down, move and up must use the same key, or the view cannot match them.
uint64_t fingerKey(SDL_TouchID device, SDL_FingerID finger) {
    return (uint64_t(device) * 0x9e3779b97f4a7c15ull) ^ uint64_t(finger);
}

// Answers Platform's desktop requests between start() and shutdown(). It holds no state, so one
// instance does for every shell of the process.
class SdlDesktopBackend : public PlatformBackend {
public:
    bool openUrl(const char* url) override { return SDL_OpenURL(url) == 0; }
    void setScreenSaverEnabled(bool enabled) override {
        if (enabled)
            SDL_EnableScreenSaver();
        else
            SDL_DisableScreenSaver();
    }
};

// Static, so the pointer given to Platform::setBackend outlives any shell; shutdown() puts null
// back all the same.
SdlDesktopBackend g_sdlDesktopBackend;

}  // namespace

void setSdlTextInputHandler(SdlEventHandler* handler) { g_textInputHandler = handler; }

SdlEventHandler* sdlTextInputHandler() { return g_textInputHandler; }

SdlShell::SdlShell() = default;

// Also clears up after a start() that failed halfway, since that returns without undoing its
// earlier steps.
SdlShell::~SdlShell() { shutdown(); }

// Goes from user to used: the delegate was built on the view and the view on the surface. Each
// step copes with a part that was never made, so it works after a failed start() and on a second
// call.
void SdlShell::shutdown() {
    if (m_record) {
        std::fclose(m_record);
        m_record = nullptr;
    }
    m_delegate.reset();
    m_view.reset();
    // Has to come before the surface is reset, because m_window was got from the surface and the
    // place is read through it.
    keepWindowPlace();
    m_surface.reset();
    m_window = nullptr;
    // False when start() failed before SDL was up, and on a second call, so SDL is not ended
    // twice.
    if (m_sdlStarted) {
        Platform::setBackend(nullptr);
        // The video subsystem stays up while it holds a kept window; else
        // SDL ends whole, which also closes its session-bus connection.
        if (!SdlGlSurface::hasKeptWindow())
            SDL_Quit();
        m_sdlStarted = false;
    }
}

// Tells what the surface really got, which may be less than the settings asked for. False too
// while there is no surface.
bool SdlShell::multisamplingGranted() const { return m_surface && m_surface->multisampled(); }

// Returns Started, or BadInput or NoWindow with the reason in error. The script's syntax is
// checked before SDL starts, its key names after. What a failed start has already made is left to
// shutdown().
int SdlShell::start(const ShellSettings& settings, std::string& error) {
    m_settings = settings;
    if (!settings.scriptFile.empty()) {
        ScriptError scriptError;
        if (!InputScript::load(settings.scriptFile, m_script, scriptError)) {
            error = settings.scriptFile + ": " + scriptError.describe();
            return BadInput;
        }
        // From here the run goes by ticks instead of the clock, and a shown ad waits for a script
        // line to end it.
        m_scripted = true;
    }
    const bool headless = settings.isHeadless();
    const char* x11Display = std::getenv("DISPLAY");
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as unset. Testing here gives a clear message instead
    // of SDL's own failure further down.
    if (!headless && !(x11Display && *x11Display) && !(waylandDisplay && *waylandDisplay)) {
        error = "no display for a window (DISPLAY and WAYLAND_DISPLAY are unset); --headless runs without one";
        return NoWindow;
    }
    // GLX under X11 where it offers OpenGL ES (SDL takes EGL otherwise): Mesa's
    // EGL hands a software renderer's frame to the X server without shared
    // memory, about 20 ms a 1280 x 720 swap of the server's CPU, where its GLX
    // puts it through MIT-SHM in under 1 ms. Without a swap interval there
    // (Xvfb has no refresh to wait for) the frames are paced by the clock.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    // Touches are handled as touches and the mouse as the mouse: neither is
    // turned into the other, so nothing counts twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Video may still be up from an earlier shell that kept its window. Null means it is down and
    // needs no restart.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver && (std::string(driver) == "offscreen") != headless) {
        // A kept window of the other kind: start the video afresh.
        SdlGlSurface::releaseKeptWindow();
        // SDL counts the starts of a subsystem and one quit takes back one of them. The driver
        // hint below is read when video starts, so the count has to reach zero first.
        while (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // A desktop window is an X11 or Wayland one, never a silent fallback.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, headless ? "offscreen" : "x11,wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return NoWindow;
    }
    // Set before the checks below, so that a BadInput return from them still has SDL and the
    // backend taken down.
    m_sdlStarted = true;
    Platform::setBackend(&g_sdlDesktopBackend);
    // Comes before the recording is opened: "wb" empties an existing file, and a script with a bad
    // key name should not cost an earlier recording.
    if (m_scripted && !validateScript(error))
        return BadInput;
    if (!settings.recordInput.empty()) {
        m_record = std::fopen(settings.recordInput.c_str(), "wb");
        if (!m_record) {
            error = "cannot write " + settings.recordInput;
            return BadInput;
        }
        std::fputs("# input recorded by the shell: TIME_MS VERB ARGS\n", m_record);
    }
    // Negative leaves the device profile's own value, 0 turns multisampling off and 1 turns it on.
    if (settings.multisampling >= 0)
        DeviceProfile::multisampling = settings.multisampling == 1;
    // Asked for by name, multisampling is tried on a software renderer too.
    SdlGlSurface::setMultisampleInSoftware(settings.multisampling == 1);
    int x = SdlGlSurface::Centred, y = SdlGlSurface::Centred;
    if (!headless) {
        const WindowPlace place = placeDesktopWindow();
        x = place.x;
        y = place.y;
        // The placed size replaces the asked one in the shell's own copy, from which the surface
        // is created. A headless run skips this and keeps the size it was given.
        m_settings.width = place.width;
        m_settings.height = place.height;
    }
    // Surface, view and delegate are each built from the one before, so this order is fixed.
    m_surface.reset(
        SdlGlSurface::create("Korvane", m_settings.width, m_settings.height, headless, !m_scripted, error, x, y));
    if (!m_surface)
        return NoWindow;
    m_window = m_surface->window();
    m_view = std::make_unique<GLView>(*m_surface, TouchTable::instance());
    m_delegate = std::make_unique<AppDelegate>(*m_view, m_controller);
    // Live runs end a shown ad as completed; scripted ones wait for the script.
    m_controller.setAutoFinish(!m_scripted);
    AppDelegate::LaunchOptions options;
    options.insets = settings.insets;
    options.forceTouch = settings.forceTouch;
    // The delegate is launched before the first pollEvents(), whose window events go straight to
    // it and to the view.
    m_delegate->didFinishLaunching(options);
    // What the new window says about itself (shown, focus) settles before the
    // script's first line, so a script sees the same start every run.
    pollEvents();
    return Started;
}

// Collects the usable screen areas and the place kept by the last run, then lets placeWindow()
// choose. A size given in the settings leaves the kept file unread. SDL video must be running.
WindowPlace SdlShell::placeDesktopWindow() const {
    // Display 0 is the primary one: a first window is centred there.
    std::vector<WindowPlace> displays;
    // SDL returns a negative count on failure, which leaves the list empty.
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        // Usable bounds leave out docks and task bars. A display that fails the query or has no
        // area is skipped, so places in the list may differ from SDL's display numbers.
        if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
            displays.push_back(WindowPlace{bounds.x, bounds.y, bounds.w, bounds.h});
    }
    WindowPlace kept;
    bool haveKept = false;
    if (!m_settings.windowFile.empty() && !m_settings.sizeGiven) {
        std::string path;
        // A path that does not resolve or a file that does not open just means no kept place, as
        // on a first run; a message is printed for a file that was read but not understood.
        if (File::resolvePath(m_settings.windowFile.c_str(), File::LocationDocuments, path)) {
            std::ifstream in(path, std::ios::binary);
            if (in) {
                const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                std::string reason;
                haveKept = parseWindowPlace(text, kept, reason);
                if (!haveKept)
                    std::printf("window: %s is damaged (%s): it opens centred at the default size\n",
                                m_settings.windowFile.c_str(), reason.c_str());
            }
        }
    }
    std::string note;
    // kept is passed on only if it parsed whole; null tells placeWindow() that there is none.
    const WindowPlace place =
        placeWindow(displays, m_settings.width, m_settings.height, haveKept ? &kept : nullptr, note);
    if (!note.empty())
        std::printf("window: %s\n", note.c_str());
    // Output to a pipe or file is held back in blocks, so the messages are pushed out now rather
    // than at exit.
    std::fflush(stdout);
    return place;
}

// Stores the place that placeDesktopWindow() reads in the next run. A fullscreen or minimised
// window does not show its normal place, so the file is then left as it was.
void SdlShell::keepWindowPlace() {
    if (m_settings.windowFile.empty() || m_window == nullptr || m_settings.isHeadless() ||
        (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) != 0)
        return;
    WindowPlace place;
    SDL_GetWindowPosition(m_window, &place.x, &place.y);
    SDL_GetWindowSize(m_window, &place.width, &place.height);
    const std::string text = windowPlaceText(place);
    // Zero is success, anything else an error number. A failure is reported and the shutdown goes
    // on.
    if (const int error = File::writeWholeFile(m_settings.windowFile.c_str(), File::LocationDocuments, text.data(),
                                               text.size()))
        std::fprintf(stderr, "window: cannot keep its place in %s: %s\n", m_settings.windowFile.c_str(),
                     std::strerror(error));
}

// Looks up the key names before the run, so a misspelt one stops the start with its line number
// instead of being pushed as an unknown key midway.
bool SdlShell::validateScript(std::string& error) const {
    for (const ScriptEvent& event : m_script) {
        if ((event.kind == ScriptEvent::Kind::KeyDown || event.kind == ScriptEvent::Kind::KeyUp) &&
            SDL_GetKeyFromName(event.text.c_str()) == SDLK_UNKNOWN) {
            error = m_settings.scriptFile + ": line " + std::to_string(event.line) + ": unknown key name '" +
                    event.text + "'";
            return false;
        }
    }
    return true;
}

// SDL reports mouse positions and window sizes in points, while the view works in drawable pixels.
// A window 1280 points wide with 2560 pixels gives 2. The width's ratio serves both axes, and 1
// stands in when either size is zero.
float SdlShell::pointToPixel() const {
    int points = 0, pixels = 0;
    SDL_GetWindowSize(m_window, &points, nullptr);
    SDL_GL_GetDrawableSize(m_window, &pixels, nullptr);
    return points > 0 && pixels > 0 ? float(pixels) / float(points) : 1.0f;
}

// Turns a script line into the event SDL would have sent. Script positions are pixels, so fingers
// become fractions of the view and the mouse becomes points, which handleEvent() then converts
// back.
void SdlShell::pushScriptEvent(const ScriptEvent& s) {
    using Kind = ScriptEvent::Kind;
    SDL_Event e;
    // The zeroes matter: a button or motion event whose "which" is 0 does not look like a mouse
    // made from a touch, and a key with repeat 0 is recorded.
    SDL_zero(e);
    const Uint32 windowId = SDL_GetWindowID(m_window);
    const float scale = pointToPixel();
    switch (s.kind) {
    case Kind::TouchDown:
    case Kind::TouchMove:
    case Kind::TouchUp: {
        e.type = s.kind == Kind::TouchDown ? SDL_FINGERDOWN : s.kind == Kind::TouchMove ? SDL_FINGERMOTION : SDL_FINGERUP;
        e.tfinger.touchId = kScriptTouchDevice;
        e.tfinger.fingerId = s.finger;
        // Half a pixel in, so the pixel survives the scale there and back.
        const int w = std::max(1, m_view->getWidth()), h = std::max(1, m_view->getHeight());
        // Pixel 100 of 1280 goes out as 100.5 / 1280 and comes back as about 100.5, cut to 100. A
        // plain 100 / 1280 might come back a hair lower and be cut to 99.
        e.tfinger.x = (s.x + 0.5f) / float(w);
        e.tfinger.y = (s.y + 0.5f) / float(h);
        e.tfinger.pressure = s.pressure;
        e.tfinger.windowID = windowId;
        SDL_PushEvent(&e);
        break;
    }
    case Kind::MouseDown:
    case Kind::MouseUp:
        e.type = s.kind == Kind::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = s.kind == Kind::MouseDown ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        // SDL carries whole points, so at scale 2 pixel 301 becomes point 150 and comes back as
        // 300. At scale 1 whole pixels come back unchanged.
        e.button.x = int(std::floor(s.x / scale));
        e.button.y = int(std::floor(s.y / scale));
        m_scriptMouseDown = s.kind == Kind::MouseDown;
        SDL_PushEvent(&e);
        break;
    case Kind::MouseMove:
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        // handleEvent() drops motion without the left button, so the state kept from the last
        // scripted press or release decides whether this move counts as a drag.
        e.motion.state = m_scriptMouseDown ? SDL_BUTTON_LMASK : 0;
        e.motion.x = int(std::floor(s.x / scale));
        e.motion.y = int(std::floor(s.y / scale));
        SDL_PushEvent(&e);
        break;
    case Kind::KeyDown:
    case Kind::KeyUp:
        e.type = s.kind == Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.state = s.kind == Kind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDL_GetKeyFromName(s.text.c_str());
        e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
        SDL_PushEvent(&e);
        break;
    case Kind::Text:
        // The event's text field is of fixed size and needs a closing zero, so a long text is sent
        // as several events, each at least one byte short of the field.
        for (const std::string& chunk : splitUtf8(s.text, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1)) {
            // Cleared for each chunk, so the byte after the copied ones is zero and nothing of a
            // longer chunk before it remains.
            SDL_zero(e);
            e.type = SDL_TEXTINPUT;
            e.text.windowID = windowId;
            SDL_memcpy(e.text.text, chunk.data(), chunk.size());
            SDL_PushEvent(&e);
        }
        break;
    case Kind::Debug:
        // Runs at once instead of being queued, so it takes effect before the events pushed
        // earlier in the same tick, which wait for pollEvents().
        shellHooks().onDebugCommand(s.text);
        break;
    case Kind::Compose:
        e.type = SDL_TEXTEDITING;
        e.edit.windowID = windowId;
        e.edit.start = s.composeStart;
        e.edit.length = s.composeLength;
        // A composition replaces the one before it, so it cannot be spread over several events as
        // text is. The copy stops a byte short and leaves the closing zero.
        SDL_memcpy(e.edit.text, s.text.data(), std::min(s.text.size(), size_t(SDL_TEXTEDITINGEVENT_TEXT_SIZE - 1)));
        SDL_PushEvent(&e);
        break;
    case Kind::Window: {
        using W = ScriptEvent::WindowAction;
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        // Apart from Resize, these tell the app of a change without making it: the real window is
        // neither minimised nor hidden.
        switch (s.window) {
        case W::FocusLost: e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
        case W::FocusGained: e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
        case W::Minimise: e.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
        case W::Restore: e.window.event = SDL_WINDOWEVENT_RESTORED; break;
        case W::Hide: e.window.event = SDL_WINDOWEVENT_HIDDEN; break;
        case W::Show: e.window.event = SDL_WINDOWEVENT_SHOWN; break;
        case W::Close: e.window.event = SDL_WINDOWEVENT_CLOSE; break;
        case W::Resize:
            // The window itself has to change, because handleEvent() does not pass the event's
            // size on to the view.
            SDL_SetWindowSize(m_window, s.width, s.height);
            e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
            e.window.data1 = s.width;
            e.window.data2 = s.height;
            break;
        }
        SDL_PushEvent(&e);
        break;
    }
    case Kind::Alert:
    case Kind::Ad:
        e.type = shellUserEventType();
        e.user.windowID = windowId;
        e.user.code = s.kind == Kind::Alert ? UserAlertButton : UserAdResult;
        // The number travels in the pointer's own bits, so nothing is allocated or freed; the
        // readers cast it back the same way.
        e.user.data1 = reinterpret_cast<void*>(intptr_t(s.kind == Kind::Alert ? s.button : int(s.ad)));
        SDL_PushEvent(&e);
        break;
    case Kind::Quit:
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        break;
    case Kind::Wait:
        // Held by pushDueScriptEvents, never pushed.
        break;
    }
}

void SdlShell::pushDueScriptEvents() {
    // Tick k runs at k/60 s from the first frame, less the ticks waits and
    // frames that ran no game time held (a battle's frames count its ticks).
    // A wait that outlasts two minutes of game time gives up, so a run whose
    // mark never comes still ends (and its checks tell why).
    constexpr long kWaitGiveUpTicks = 120 * 60;
    // Multiplied out so that no division rounds: an event at 500 ms is due when 30000 <= ticks *
    // 1000, at tick 30, and one at 17 ms at tick 2.
    while (m_nextScript < m_script.size() &&
           uint64_t(m_script[m_nextScript].timeMs) * 60 <= uint64_t(m_tick - m_scriptHeld) * 1000) {
        const ScriptEvent& event = m_script[m_nextScript];
        if (event.kind == ScriptEvent::Kind::Wait) {
            // m_waitHeld counts this wait alone and runs out at 7200 ticks. m_scriptHeld adds up
            // over the run and moves every later event back by the time spent here.
            if (!ScriptMarks::isRaised(event.text) && m_waitHeld < kWaitGiveUpTicks) {
                ++m_waitHeld;
                ++m_scriptHeld;
                // Leaves the loop, so no event behind the wait can overtake it. The same wait is
                // looked at again on the next call.
                return;
            }
            if (m_waitHeld >= kWaitGiveUpTicks)
                std::fprintf(stderr, "script: line %d: mark '%s' not raised in %ld s of game time; going on\n",
                             event.line, event.text.c_str(), kWaitGiveUpTicks / 60);
            m_waitHeld = 0;
            ++m_nextScript;
            continue;
        }
        // The loop goes on, so all events due by now are sent in one call, in the script's order.
        pushScriptEvent(m_script[m_nextScript++]);
    }
}

// Scripted runs give the tick's time, rounded down: tick 1 gives 16 ms, and 16 * 60 <= 1000 makes
// it due at tick 1 again. Live runs count from the first frame, with 0 for whatever comes earlier.
uint32_t SdlShell::recordTime() {
    if (m_scripted)
        return uint32_t(uint64_t(m_tick) * 1000 / 60);
    if (!m_originSet)
        return 0;
    return uint32_t(SDL_GetTicks64() - m_originTicks);
}

// Writes one event as a script line, in the pixels that pushScriptEvent() takes. An event the
// script has no form for leaves no line but is still handled.
void SdlShell::recordEvent(const SDL_Event& e) {
    using Kind = ScriptEvent::Kind;
    ScriptEvent s;
    s.timeMs = recordTime();
    const float scale = pointToPixel();
    switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // The line holds a finger number from 0 to 9 and no device, so touches with other ids are
        // not recorded.
        if (e.tfinger.fingerId < 0 || e.tfinger.fingerId > 9)
            return;
        s.kind = e.type == SDL_FINGERDOWN ? Kind::TouchDown : e.type == SDL_FINGERMOTION ? Kind::TouchMove : Kind::TouchUp;
        if (!std::isfinite(e.tfinger.x) || !std::isfinite(e.tfinger.y))
            return;
        s.finger = int(e.tfinger.fingerId);
        s.x = std::floor(std::clamp(e.tfinger.x, -4.0f, 4.0f) * float(m_view->getWidth()));
        s.y = std::floor(std::clamp(e.tfinger.y, -4.0f, 4.0f) * float(m_view->getHeight()));
        s.pressure = std::isfinite(e.tfinger.pressure) ? std::clamp(e.tfinger.pressure, 0.0f, 1.0f) : 1.0f;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL marks mouse events made from touches with this id. The touch arrives as well, so
        // taking both would count it twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
            return;
        s.kind = e.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp;
        s.x = float(int(float(e.button.x) * scale));
        s.y = float(int(float(e.button.y) * scale));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK))
            return;
        s.kind = Kind::MouseMove;
        s.x = float(int(float(e.motion.x) * scale));
        s.y = float(int(float(e.motion.y) * scale));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A held key is recorded as one press and one release, without the repeats in between.
        if (e.key.repeat)
            return;
        s.kind = e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
        s.text = SDL_GetKeyName(e.key.keysym.sym);
        // A key without a name could not be looked up again when the recording is played.
        if (s.text.empty())
            return;
        break;
    case SDL_TEXTINPUT:
        s.kind = Kind::Text;
        s.text = e.text.text;
        break;
    case SDL_TEXTEDITING:
        s.kind = Kind::Compose;
        s.text = e.edit.text;
        s.composeStart = std::max(0, int(e.edit.start));
        s.composeLength = std::max(0, int(e.edit.length));
        break;
    case SDL_QUIT:
        s.kind = Kind::Quit;
        break;
    case SDL_WINDOWEVENT: {
        using W = ScriptEvent::WindowAction;
        if (e.window.windowID != SDL_GetWindowID(m_window))
            return;
        s.kind = Kind::Window;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: s.window = W::FocusLost; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: s.window = W::FocusGained; break;
        case SDL_WINDOWEVENT_MINIMIZED: s.window = W::Minimise; break;
        case SDL_WINDOWEVENT_RESTORED: s.window = W::Restore; break;
        case SDL_WINDOWEVENT_HIDDEN: s.window = W::Hide; break;
        case SDL_WINDOWEVENT_SHOWN: s.window = W::Show; break;
        case SDL_WINDOWEVENT_CLOSE: s.window = W::Close; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            s.window = W::Resize;
            s.width = std::clamp(int(e.window.data1), 1, 16384);
            s.height = std::clamp(int(e.window.data2), 1, 16384);
            break;
        default: return;
        }
        break;
    }
    default:
        // The type is handed out at run time, so it cannot be a case label.
        if (e.type == shellUserEventType()) {
            if (e.user.code == UserAlertButton) {
                s.kind = Kind::Alert;
                s.button = int(reinterpret_cast<intptr_t>(e.user.data1));
            } else {
                s.kind = Kind::Ad;
                s.ad = ScriptEvent::AdResult(int(reinterpret_cast<intptr_t>(e.user.data1)));
            }
            break;
        }
        return;
    }
    // An empty composition is still written, since it clears the one on screen; empty text input
    // would do nothing.
    if ((s.kind == Kind::Text && !isValidUtf8(s.text)) || (s.kind == Kind::Text && s.text.empty()))
        return;
    const std::string line = InputScript::format(s) + "\n";
    std::fputs(line.c_str(), m_record);
    // Flushed line by line, so a run that crashes leaves its input up to that moment.
    std::fflush(m_record);
}

// Records first, before the text handler can take the event, so a recording also holds what was
// typed into a text field.
void SdlShell::handleEvent(const SDL_Event& e) {
    if (m_record)
        recordEvent(e);
    const bool shellOwned = e.type == SDL_QUIT || e.type == SDL_WINDOWEVENT || e.type == shellUserEventType();
    // The handler is offered every event, but its answer does not stop quit, window or shell
    // events, which must reach the delegate in any case.
    if (g_textInputHandler && g_textInputHandler->offerSdlEvent(e) && !shellOwned)
        return;
    const float scale = pointToPixel();
    switch (e.type) {
    case SDL_QUIT:
        m_delegate->handle(WindowEvent::Close);
        break;
    case SDL_WINDOWEVENT:
        // Only our window's (a kept window of another kind may still talk).
        if (e.window.windowID != SDL_GetWindowID(m_window))
            break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: m_delegate->handle(WindowEvent::FocusLost); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: m_delegate->handle(WindowEvent::FocusGained); break;
        case SDL_WINDOWEVENT_MINIMIZED: m_delegate->handle(WindowEvent::Minimised); break;
        case SDL_WINDOWEVENT_HIDDEN: m_delegate->handle(WindowEvent::Hidden); break;
        case SDL_WINDOWEVENT_RESTORED: m_delegate->handle(WindowEvent::Restored); break;
        case SDL_WINDOWEVENT_SHOWN: m_delegate->handle(WindowEvent::Shown); break;
        case SDL_WINDOWEVENT_CLOSE: m_delegate->handle(WindowEvent::Close); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: m_view->layoutSubviews(); break;
        default: break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
            break;
        const int x = int(float(e.button.x) * scale), y = int(float(e.button.y) * scale);
        if (alertTakesPointer(e.type == SDL_MOUSEBUTTONDOWN, x, y))
            break;
        if (e.type == SDL_MOUSEBUTTONDOWN)
            m_view->touchesBegan(kMouseTouchKey, x, y, 1.0f);
        else
            m_view->touchesEnded(kMouseTouchKey);
        break;
    }
    case SDL_MOUSEMOTION:
        // Motion without the left button is hovering, not a touch. While an alert is up, drags are
        // dropped and the game's finger stays where it was.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK) || Platform::isAlertShown())
            break;
        m_view->touchesMoved(kMouseTouchKey, int(float(e.motion.x) * scale), int(float(e.motion.y) * scale), 1.0f);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const uint64_t key = fingerKey(e.tfinger.touchId, e.tfinger.fingerId);
        // NaN would pass through clamp unchanged, and turning it into an int is undefined.
        if (!std::isfinite(e.tfinger.x) || !std::isfinite(e.tfinger.y))
            break;
        // Normalised positions; a device may report a little outside the window.
        const int x = int(std::clamp(e.tfinger.x, -4.0f, 4.0f) * float(m_view->getWidth()));
        const int y = int(std::clamp(e.tfinger.y, -4.0f, 4.0f) * float(m_view->getHeight()));
        const float pressure = std::isfinite(e.tfinger.pressure) ? std::clamp(e.tfinger.pressure, 0.0f, 1.0f) : 1.0f;
        if (e.type != SDL_FINGERMOTION && alertTakesPointer(e.type == SDL_FINGERDOWN, x, y))
            break;
        // alertTakesPointer() deals with presses and releases; moves under an alert are stopped
        // here.
        if (e.type == SDL_FINGERMOTION && Platform::isAlertShown())
            break;
        if (e.type == SDL_FINGERDOWN)
            m_view->touchesBegan(key, x, y, pressure);
        else if (e.type == SDL_FINGERMOTION)
            m_view->touchesMoved(key, x, y, pressure);
        else
            m_view->touchesEnded(key);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keycode sym = e.key.keysym.sym;
        // F1 to F3 answer the alert that is up (alerts never block frames).
        if (e.type == SDL_KEYDOWN && Platform::isAlertShown() && sym >= SDLK_F1 && sym <= SDLK_F3) {
            // F1 is button 0 and F3 button 2. Just the press is taken, so the key's release goes
            // on to the app.
            Platform::pressAlertButton(int(sym - SDLK_F1));
            break;
        }
        if (AppInterface* app = AppDelegate::getApp())
            app->keyEvent(SDL_GetKeyName(sym), e.type == SDL_KEYDOWN);
        break;
    }
    default:
        if (e.type == shellUserEventType()) {
            const int value = int(reinterpret_cast<intptr_t>(e.user.data1));
            if (e.user.code == UserAlertButton) {
                if (!Platform::pressAlertButton(value))
                    std::fprintf(stderr, "Scripted alert button %d: no such button up\n", value);
            } else if (e.user.code == UserAdResult) {
                m_controller.onAdFinished(AdFinishState(value));
            }
        }
        break;
    }
}

// Takes drawable pixels and passes the view's present size along. True means the event is used up
// and must not reach the game as well.
bool SdlShell::alertTakesPointer(bool down, int x, int y) {
    // An alert is modal: a press while it is up is its own (on a button or
    // not); a release goes to it when its press did, else to the game (a
    // finger that was down before the alert came).
    SdlAlertView& alert = m_surface->alertView();
    const int w = m_view->getWidth(), h = m_view->getHeight();
    if (down)
        return alert.pointerDown(x, y, w, h);
    return alert.pointerUp(x, y, w, h);
}

// Events come first, so ads and deferred calls see their results. The app may end in any of these
// steps, hence the test before each; events left over then stay in SDL's queue.
void SdlShell::pollEvents() {
    SDL_Event e;
    while (!isTerminated() && SDL_PollEvent(&e))
        handleEvent(e);
    if (!isTerminated())
        m_controller.pumpAds();
    if (!isTerminated())
        DeferredCalls::run();
}

// Draws one frame and then looks for reasons to end. The first frame sets time zero for live
// recordings, before it draws, so its own drawing time counts. A maxFrames of 0 sets no limit.
void SdlShell::runFrame(double now, double later) {
    if (!m_originSet) {
        m_originSet = true;
        m_originTicks = SDL_GetTicks64();
    }
    m_view->drawView(now, later);
    ++m_frames;
    if (m_settings.maxFrames > 0 && m_frames >= m_settings.maxFrames)
        m_delegate->handle(WindowEvent::Close);
    // The game's own quit ends the run as the window's close does.
    else if (Platform::takeQuitRequest())
        m_delegate->handle(WindowEvent::Close);
}

void SdlShell::paceFrame() {
    // Never faster than the device's rate, so the frame time clamp holds on
    // displays faster than 60 Hz even without a swap interval.
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t interval = frequency / uint64_t(std::max(1, m_view->frameRate()));
    const uint64_t now = SDL_GetPerformanceCounter();
    // Zero means no frame has run yet, so the first one does not wait.
    if (m_lastFrameTicks != 0 && now - m_lastFrameTicks < interval) {
        // Whole milliseconds, rounded down: at 60 frames a second with 10 ms gone, about 6.67 ms
        // remain, so it sleeps 6 and the loop below spins through the rest.
        const uint64_t waitMs = (interval - (now - m_lastFrameTicks)) * 1000 / frequency;
        if (waitMs > 0)
            SDL_Delay(Uint32(waitMs));
        while (SDL_GetPerformanceCounter() - m_lastFrameTicks < interval) {
        }
    }
    // Read again after the wait, so a late frame moves the following ones back instead of being
    // made up for by a burst of short ones.
    m_lastFrameTicks = SDL_GetPerformanceCounter();
}

// Does one turn and returns false once the app is terminated. A scripted turn is one tick,
// whatever time it really takes; a live turn is at most one paced frame.
bool SdlShell::step() {
    if (isTerminated())
        return false;
    if (m_scripted) {
        // With no script lines left and no animation, just an outside event can change anything,
        // so it sleeps instead of spinning. While lines remain the ticks go on, so a script can
        // still restore a stopped app.
        if (m_nextScript >= m_script.size() && !m_view->isAnimating()) {
            SDL_Event e;
            if (SDL_WaitEvent(&e))
                handleEvent(e);
        }
        // The frame just run moves the script's clock by the game time it
        // ran; one that left it standing holds it (nothing new falls due, a
        // wait does not count it).
        const long ticks = ScriptMarks::takeFrameTicks();
        // A frame that ran 3 ticks lowers the held count by 2, which with m_tick's own step moves
        // the script's clock by 3. A frame that ran none raises it by 1 and cancels that step.
        m_scriptHeld += 1 - ticks;
        if (ticks > 0)
            pushDueScriptEvents();
        pollEvents();
        // Tier 0's display link fires at every second refresh.
        const long ticksPerFrame = std::max(1, 60 / std::max(1, m_view->frameRate()));
        // At 30 frames a second ticksPerFrame is 2 and frames run on even ticks, while events are
        // still polled on each tick.
        if (!isTerminated() && m_view->isAnimating() && m_tick % ticksPerFrame == 0) {
            // Taken from the tick count and passed for both times, so the machine's speed does not
            // show in what the app is told.
            const double now = double(m_tick) / 60.0;
            ScriptMarks::setScriptFrame(m_tick - m_scriptHeld + 1);
            runFrame(now, now);
        }
        ++m_tick;
        // A headless script ends with the frame of its last event.
        if (!isTerminated() && m_nextScript >= m_script.size() && m_settings.isHeadless())
            m_delegate->handle(WindowEvent::Close);
        return !isTerminated();
    }
    // While nothing animates, the thread sleeps until an event comes. That event is already off
    // the queue, so it is handled here, and pollEvents() takes the rest.
    if (!m_view->isAnimating()) {
        SDL_Event e;
        if (SDL_WaitEvent(&e))
            handleEvent(e);
    }
    pollEvents();
    // Tested again because the events just handled may have ended the app or stopped the
    // animation.
    if (!isTerminated() && m_view->isAnimating()) {
        // Waits before the clock is read, so now is the moment the frame really starts.
        paceFrame();
        const double frequency = double(SDL_GetPerformanceFrequency());
        const double now = double(SDL_GetPerformanceCounter()) / frequency;
        runFrame(now, double(SDL_GetPerformanceCounter()) / frequency);
    }
    return !isTerminated();
}

int SdlShell::run() {
    while (step()) {
    }
    return 0;
}

// The app must come from new, as bad arguments delete it here before setApp() has it. Returns 2
// for those, start()'s code if that fails, and otherwise run()'s 0.
int runShellMain(int argc, const char* const* argv, AppInterface* app) {
    ShellSettings settings;
    std::string error;
    if (!parseShellArguments(argc, argv, settings, error)) {
        delete app;
        std::fprintf(stderr, "%s\n%s", error.c_str(), shellUsage());
        return 2;
    }
    setSystemVersion(settings.systemVersion);
    // An empty model in the settings means the machine's own name is used.
    DeviceProfile::detect(settings.model.empty() ? machineModelName() : settings.model);
    if (settings.multisampling >= 0)
        DeviceProfile::multisampling = settings.multisampling == 1;
    JsonLinesSink::setFolder(settings.sinkFolder);
    if (!settings.bundleVersion.empty())
        Platform::setBundleVersion(settings.bundleVersion);
    AppDelegate::setApp(app);
    int status;
    {
        // The inner block ends the shell before setApp(nullptr), so the app is still set while the
        // delegate and view are taken down.
        SdlShell shell;
        status = shell.start(settings, error);
        if (status != SdlShell::Started)
            std::fprintf(stderr, "%s\n", error.c_str());
        else
            status = shell.run();
    }
    AppDelegate::setApp(nullptr);
    return status;
}

}  // namespace f
