/*
 * Runs the application's life-cycle as a state machine: handle() compares a window event with
 * m_state and runs the steps that lead to the new state. Each step calls the shell hooks and,
 * where needed, the view and the application object, and sets m_state last. The steps don't check
 * the state themselves, so their order (resign before background, foreground before active) rests
 * on handle() and didFinishLaunching(). The application object, the current delegate and the push
 * token are static, shared by the whole process.
 */
#include "platform/shell/AppDelegate.h"

#include "platform/services/Platform.h"
#include "platform/services/RatingPrompt.h"
#include "platform/shell/AppInterface.h"
#include "platform/shell/GLView.h"
#include "platform/shell/RootViewController.h"
#include "platform/shell/ShellHooks.h"
#include "platform/sink/JsonLinesSink.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace f {

uint8_t AppDelegate::s_deviceToken[AppDelegate::kMaxDeviceToken] = {};
uint32_t AppDelegate::s_deviceTokenLength = 0;

namespace {

// Owns the application object. As a function-local static it is constructed on first use,
// whichever caller comes first.
std::unique_ptr<AppInterface>& shellApplicationObject() {
    static std::unique_ptr<AppInterface> app;
    return app;
}

AppDelegate* g_currentDelegate = nullptr;

const JsonLinesSink& pushSink() {
    static const JsonLinesSink sink("push.jsonl");
    return sink;
}

}  // namespace

AppDelegate::AppDelegate(GLView& view, RootViewController& controller) : m_view(view), m_controller(controller) {
    g_currentDelegate = this;
}

AppDelegate::~AppDelegate() {
    // A delegate created later has taken the pointer over; it must survive the end of an older
    // one.
    if (g_currentDelegate == this)
        g_currentDelegate = nullptr;
}

void AppDelegate::setApp(AppInterface* app) { shellApplicationObject().reset(app); }

AppInterface* AppDelegate::getApp() { return shellApplicationObject().get(); }

AppDelegate* AppDelegate::current() { return g_currentDelegate; }

void AppDelegate::didFinishLaunching(const LaunchOptions& options) {
    if (m_state != State::NotLaunched)
        return;
    ShellHooks& hooks = shellHooks();
    RatingPrompt::configure(0, 0, 2, 7);
    m_controller.initAd();
    hooks.logApplicationLaunched();
    hooks.supportInstallDelegate();
    hooks.supportRequestUnreadCount();
    hooks.supportCheckConversation();
    Platform::setIdleTimerDisabled(false);
    DeviceProfile::readSafeAreaInsets(options.insets);
    RatingPrompt::appLaunched(false);
    m_view.layoutSubviews();
    m_controller.viewDidAppear(options.forceTouch);
    // Inactive first, so that launch reaches Active through the same step as a later return of
    // focus.
    m_state = State::Inactive;
    applicationDidBecomeActive();
}

bool AppDelegate::handle(WindowEvent event) {
    // Before launch an event is dropped but the answer is true, so the caller carries on; after
    // termination it is false.
    if (m_state == State::NotLaunched || m_state == State::Terminated)
        return m_state != State::Terminated;
    switch (event) {
    case WindowEvent::FocusLost:
        if (m_state == State::Active)
            applicationWillResignActive();
        break;
    case WindowEvent::Minimised:
    case WindowEvent::Hidden:
        // Two separate tests, not an else: from Active the first step leaves Inactive, which the
        // second test then sees and takes on to Background. A Hidden after Minimised finds
        // Background and does nothing.
        if (m_state == State::Active)
            applicationWillResignActive();
        if (m_state == State::Inactive)
            applicationDidEnterBackground();
        break;
    case WindowEvent::Restored:
    case WindowEvent::Shown:
        // A window that only lost focus is Inactive and stays so here; FocusGained makes it
        // active. When FocusGained came first the state is already Active, and nothing runs twice.
        if (m_state == State::Background) {
            applicationWillEnterForeground();
            applicationDidBecomeActive();
        }
        break;
    case WindowEvent::FocusGained:
        // Focus can return before Restored or Shown arrives. The foreground step leaves Inactive,
        // so the next test completes the way to Active.
        if (m_state == State::Background)
            applicationWillEnterForeground();
        if (m_state == State::Inactive)
            applicationDidBecomeActive();
        break;
    case WindowEvent::Close:
        // Through the background first: that step writes the local save,
        // which termination alone would lose.
        if (m_state == State::Active)
            applicationWillResignActive();
        if (m_state == State::Inactive)
            applicationDidEnterBackground();
        applicationWillTerminate();
        break;
    }
    return m_state != State::Terminated;
}

void AppDelegate::applicationWillResignActive() {
    // No cancel reaches the game from the window system: a touch still down
    // ends here, so no entry stays taken.
    m_view.touchesCancelAll();
    ShellHooks& hooks = shellHooks();
    hooks.logApplicationResignActive();
    hooks.audioPause();
    if (hooks.hasStateMachine())
        hooks.topStatePause();
    m_view.stopAnimation();
    m_state = State::Inactive;
}

void AppDelegate::applicationDidEnterBackground() {
    ShellHooks& hooks = shellHooks();
    hooks.logApplicationDidEnterBackground();
    hooks.saveLocalData();
    if (AppInterface* app = getApp())
        app->onAppStateChanged(0);
    m_state = State::Background;
}

void AppDelegate::applicationWillEnterForeground() {
    ShellHooks& hooks = shellHooks();
    hooks.logApplicationWillEnterForeground();
    if (AppInterface* app = getApp())
        app->onAppStateChanged(1);
    RatingPrompt::appEnteredForeground(false);
    hooks.supportRequestUnreadCount();
    hooks.supportCheckConversation();
    // Only halfway back: handle() follows this step with applicationDidBecomeActive(), which
    // resumes audio and animation.
    m_state = State::Inactive;
}

void AppDelegate::applicationDidBecomeActive() {
    ShellHooks& hooks = shellHooks();
    hooks.logApplicationDidBecomeActive();
    hooks.audioResume();
    if (hooks.hasStateMachine())
        hooks.topStateResume();
    hooks.scheduleLocalNotifications();
    m_view.startAnimation();
    m_state = State::Active;
}

void AppDelegate::applicationWillTerminate() {
    ShellHooks& hooks = shellHooks();
    hooks.logApplicationWillTerminate();
    hooks.supportClearMetadata();
    if (AppInterface* app = getApp()) {
        // An application object that no frame initialised has nothing to
        // shut down.
        if (m_view.isInitialised())
            app->deinit();
    }
    // Deletes the application object, so deinit() has to come before this; getApp() answers null
    // from here on.
    setApp(nullptr);
    m_view.stopAnimation();
    m_state = State::Terminated;
}

void AppDelegate::applicationDidReceiveLocalNotification() { shellHooks().logReceiveLocalNotification(); }

bool AppDelegate::applicationOpenUrl(const char* url) {
    (void)url;
    shellHooks().saveLocalData();
    return false;
}

void formatDeviceToken(const uint8_t* token, size_t length, char* out, size_t outSize) {
    if (outSize == 0)
        return;
    out[0] = '\0';
    size_t used = 0;
    // Rounds up to whole 4-byte words, at most 8: 5 bytes give (5 + 3) / 4 = 2 words, 32 bytes or
    // more give 8.
    const size_t words = (length < 32 ? (length + 3) / 4 : 8);
    // Each word takes 8 digits, plus one terminator for the text: 8 words need 65 bytes, the size
    // of the buffer in didRegisterForRemoteNotifications().
    if (words * 8 + 1 > outSize)
        return;
    for (size_t w = 0; w < words; ++w) {
        uint32_t value = 0;
        for (size_t b = 0; b < 4; ++b) {
            const size_t index = w * 4 + b;
            // Bytes past the end count as 0: the token 01 02 03 04 05 becomes "0102030405000000".
            value = (value << 8) | (index < length ? token[index] : 0u);
        }
        std::snprintf(out + used, outSize - used, "%08x", value);
        used += 8;
    }
}

bool AppDelegate::didRegisterForRemoteNotifications(const uint8_t* token, size_t length) {
    // A length of 0 with a non-null pointer passes: the text is empty and the stored length 0, as
    // after consumeDeviceToken().
    if (token == nullptr || length > kMaxDeviceToken) {
        std::fprintf(stderr, "Device token of %zu bytes refused (at most %zu)\n", length, kMaxDeviceToken);
        return false;
    }
    char text[65];
    formatDeviceToken(token, length, text, sizeof text);
    // The token addresses pushes to this device: the log shows only its start.
    std::fprintf(stderr, "My token is: %.8s... (%zu bytes)\n", text, length);
    // Bytes beyond length keep what an earlier, longer token left there, so readers must go by
    // deviceTokenLength().
    std::memcpy(s_deviceToken, token, length);
    s_deviceTokenLength = uint32_t(length);
    Json::Value record;
    record["event"] = "token";
    record["bytes"] = Json::UInt(length);
    // The text covers at most the first 32 bytes, while "bytes" holds the full length.
    record["token"] = text;
    pushSink().write(record);
    return true;
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const char* error) {
    std::fprintf(stderr, "Failed to get token, error: %s\n", error ? error : "");
}

}  // namespace f
