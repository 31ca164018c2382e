#pragma once

#include <string>
#include <vector>

namespace f {

struct ImageBuffer;

// The operating-system side of the platform functions: the SDL back end opens
// links with the desktop's handler and toggles the screen saver; without it
// (tests, headless runs) nothing leaves the process.
class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;
    // Only ever called with an http or https address.
    virtual bool openUrl(const char* url) = 0;
    virtual void setScreenSaverEnabled(bool enabled) = 0;
};

// One alert on screen: buttons in display order with their actions.
struct AlertButton {
    enum class Action { SystemValue, OpenStorePage, OpenSupport };
    std::string title;
    Action action = Action::SystemValue;
    int value = 0;
};

// Engine-side entry points to platform services. On the desktop the services
// are stand-ins writing JSON-lines sinks: haptics and vibration
// ("haptics.jsonl"), links and web views ("urls.jsonl"), alerts
// ("alerts.jsonl"). Alerts never block a frame: one is "up" until a button is
// pressed (pressAlertButton: the script's `alert BUTTON`, or F1-F3 live).
class Platform {
public:
    // Draws a UTF-8 text in the system font, white coverage on zero, into
    // image (format 4: one byte a pixel; width rounded up to 8, height to 4,
    // a pad of point size / 10 empty rows above the text). Wraps at maxWidth
    // points when it is above 0. Returns the drawn width in pixels, or 0 with
    // the image untouched when the font or the point size is unusable.
    static int drawSystemText(const char* utf8, ImageBuffer& image, float pointSize, float maxWidth);
    // The font file the system text uses; an empty path restores the default
    // search (the bundled DejaVu Sans Bold, then the system's copy).
    static void setSystemFontPath(const std::string& path);
    // The bundle's data directory: its fonts/DejaVuSans-Bold.ttf (the build
    // copies it there) comes before the system's copy.
    static void setSystemFontBundle(const std::string& directory);

    static void setBackend(PlatformBackend* backend);

    static void setIdleTimerDisabled(bool disabled);
    static bool isIdleTimerDisabled();
    static void vibrate();
    static void haptic(int kind);

    // http and https only (nothing is handed to a shell); other schemes and
    // malformed addresses answer false.
    static bool openUrl(const char* url);
    static bool openUrlWithFallback(const char* appUrl, const char* webUrl);
    static void openStorePage();
    static bool canOpenUrl(const char* url);
    static void setStorePageUrl(const std::string& url);

    static void showUpdateAlert(const char* title, const char* message, const char* extraMessage, const char* button);
    static void showSystemAlert(const char* title, const char* message, const char* button, int value);
    static void showSystemAlert3(const char* title, const char* message, const char* lastButton, int lastValue,
                                 const char* firstButton, int firstValue, const char* secondButton, int secondValue);
    static bool isAlertShown();
    static const std::vector<AlertButton>& alertButtons();
    // The title and message of the alert that is up ("" when none).
    static const std::string& alertTitle();
    static const std::string& alertMessage();
    // Presses the button at index (display order) of the alert that is up;
    // false when none is up or the index is outside its buttons.
    static bool pressAlertButton(int index);

    static void showWebView(const std::string& url, bool reload, float x, float y, float width, float height);
    static void closeWebViews();
    static int webViewCount();

    static std::string getBundleVersion();
    static void setBundleVersion(const std::string& version);

    static void onAppStarted();
    static void onAppStopping();
    // The game asks to end: the shell takes it as its window's close (the
    // save written, the server stopped). Taken: false afterwards.
    static void requestQuit();
    static bool takeQuitRequest();

    // Rewarded-video ads through the root view controller.
    static bool isAdReady(const char* placement);
    static void showAd(const char* placement);

    // Back to the start state: no alert, no web views, counters 0 (tests).
    static void reset();
};

// In every given text each backslash followed by "n" becomes a line break.
std::string expandLineBreaks(const char* text);

}  // namespace f
