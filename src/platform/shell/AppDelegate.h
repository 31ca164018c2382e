#pragma once

#include "platform/device/DeviceProfile.h"

#include <cstddef>
#include <cstdint>

namespace f {

class AppInterface;
class GLView;
class RootViewController;

// What the window system tells the shell about the window.
enum class WindowEvent { FocusLost, FocusGained, Minimised, Hidden, Restored, Shown, Close };

// The application's life-cycle: launch, becoming active, resigning, the
// background, termination, and the push token. Window events become the
// life-cycle steps here, each step at most once (repeats are ignored), and
// each step's calls go through the shell hooks in a fixed order.
class AppDelegate {
public:
    enum class State { NotLaunched, Inactive, Active, Background, Terminated };

    static constexpr size_t kMaxDeviceToken = 256;

    AppDelegate(GLView& view, RootViewController& controller);
    ~AppDelegate();

    // The application object; setApp takes ownership (the previous one is
    // deleted). getApp is null before setApp and after termination.
    static void setApp(AppInterface* app);
    static AppInterface* getApp();
    // The delegate of the running shell, null when none.
    static AppDelegate* current();

    struct LaunchOptions {
        DeviceProfile::Insets insets;
        bool forceTouch = false;
    };
    // Launch, then active (the desktop sends no first focus event).
    void didFinishLaunching(const LaunchOptions& options);

    // One window event; returns false once the shell has terminated.
    bool handle(WindowEvent event);
    State state() const { return m_state; }
    bool isTerminated() const { return m_state == State::Terminated; }

    // The individual steps (handle() picks them).
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    void applicationDidReceiveLocalNotification();
    // Saves the local file; the desktop has no URL scheme of its own.
    bool applicationOpenUrl(const char* url);

    // The push token: at most 256 bytes; a longer one is refused and logged
    // (never cut: a cut token names no device), keeping the previous one.
    bool didRegisterForRemoteNotifications(const uint8_t* token, size_t length);
    void didFailToRegisterForRemoteNotifications(const char* error);
    static const uint8_t* deviceToken() { return s_deviceToken; }
    static uint32_t deviceTokenLength() { return s_deviceTokenLength; }
    // The token was sent to the server: its length becomes 0.
    static void consumeDeviceToken() { s_deviceTokenLength = 0; }

    GLView& view() { return m_view; }
    RootViewController& viewController() { return m_controller; }

private:
    GLView& m_view;
    RootViewController& m_controller;
    State m_state = State::NotLaunched;

    static uint8_t s_deviceToken[kMaxDeviceToken];
    static uint32_t s_deviceTokenLength;
};

// "%08x" x 8 of the token's first 32 bytes as big-endian words; a shorter
// token gives its words, a partial last word zero-padded. An output too
// small for the whole text gets an empty text.
void formatDeviceToken(const uint8_t* token, size_t length, char* out, size_t outSize);

}  // namespace f
