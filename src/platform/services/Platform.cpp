/*
 * Keeps the process-wide state behind the platform services and writes requests such as
 * vibrations, links and alerts to JSON lines files. One alert can be up at a time: a show call
 * fills the shared record, the shell reads title, message and buttons from it, and
 * pressAlertButton() clears it and passes the answer on. Links go through one check before the
 * optional backend sees them. Nothing here takes a lock, so calls from several threads need their
 * own ordering.
 */
#include "platform/services/Platform.h"
#include "platform/services/ServiceAlert.h"

#include <utility>

#include "foundation/system/Time.h"
#include "platform/device/SystemVersion.h"
#include "platform/shell/RootViewController.h"
#include "platform/shell/ShellHooks.h"
#include "platform/sink/JsonLinesSink.h"

#include <json/json.h>

#include <cstdio>
#include <functional>
#include <string_view>

namespace f {

namespace {

// The alert texts and buttons have meaning while alertUp is set; a press empties them. The backend
// is borrowed, not owned.
struct PlatformServiceRecord {
    PlatformBackend* backend = nullptr;
    bool idleTimerDisabled = false;
    bool alertUp = false;
    std::vector<AlertButton> alertButtons;
    std::string alertTitle;
    std::string alertMessage;
    // A service's alert: its presses go here, not to the game.
    std::function<void(int)> serviceAnswer;
    int updateAlertShows = 0;
    bool supportPressed = false;
    uint32_t supportPressTime = 0;
    int webViews = 0;
    std::string storePageUrl = "https://korvane.example/store";
    std::string bundleVersion = "1";
};

PlatformServiceRecord& platformServiceState() {
    // Built on first use, so it does not depend on the start-up order of other globals. The object
    // stays at the same address for the whole run; reset() assigns into it.
    static PlatformServiceRecord state;
    return state;
}

const JsonLinesSink& hapticSink() {
    static const JsonLinesSink sink("haptics.jsonl");
    return sink;
}
const JsonLinesSink& urlSink() {
    static const JsonLinesSink sink("urls.jsonl");
    return sink;
}
const JsonLinesSink& alertSink() {
    static const JsonLinesSink sink("alerts.jsonl");
    return sink;
}

bool isWebLink(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string scheme;
    for (char c : url.substr(0, colon))
        scheme += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (scheme != "http" && scheme != "https")
        return false;
    // "//host" must follow, and no control characters anywhere.
    if (url.substr(colon + 1, 2) != "//" || url.size() <= colon + 3)
        return false;
    // Read as unsigned, since bytes of UTF-8 text above 0x7f could be negative as plain char and
    // would then count as control characters.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

// Callers must have checked that no alert is up, as this overwrites the current one. Title and
// message must not be null; both are copied, so the caller's buffers may go afterwards.
void presentPlatformAlert(const char* kind, const char* title, const char* message, std::vector<AlertButton> buttons) {
    PlatformServiceRecord& state = platformServiceState();
    state.alertUp = true;
    // Drops a previous service's callback, so the presses of this alert cannot reach it. A service
    // alert therefore has to set its own after this call.
    state.serviceAnswer = nullptr;
    state.alertButtons = std::move(buttons);
    state.alertTitle = title;
    state.alertMessage = message;
    Json::Value record;
    record["event"] = "show";
    record["kind"] = kind;
    record["title"] = title;
    record["message"] = message;
    Json::Value list(Json::arrayValue);
    for (const AlertButton& b : state.alertButtons)
        list.append(b.title);
    record["buttons"] = list;
    alertSink().write(record);
}

}  // namespace

// Turns a written backslash and n into a real line break, so the four characters a\nb become
// three. Any other backslash is kept, and null gives an empty text. Looking one character ahead
// stays within the string because of its terminating zero.
std::string expandLineBreaks(const char* text) {
    std::string out;
    if (!text)
        return out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'n') {
            out += '\n';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void Platform::setBackend(PlatformBackend* backend) { platformServiceState().backend = backend; }

void Platform::setIdleTimerDisabled(bool disabled) {
    PlatformServiceRecord& state = platformServiceState();
    state.idleTimerDisabled = disabled;
    // The sense is inverted: a disabled idle timer means the screen saver must be off. Without a
    // backend the wish is just remembered.
    if (state.backend)
        state.backend->setScreenSaverEnabled(!disabled);
}

bool Platform::isIdleTimerDisabled() { return platformServiceState().idleTimerDisabled; }

void Platform::vibrate() {
    Json::Value record;
    record["event"] = "vibrate";
    record["sound"] = 4095;
    record["call"] = systemVersionAtLeast("9.0") ? "alert-sound" : "system-sound";
    hapticSink().write(record);
}

void Platform::haptic(int kind) {
    static const char* const kNames[] = {"success", "error", "warning", "heavy", "medium", "light", "selection"};
    // Kinds count from 1, so 3 is "warning" and 7 is "selection". Other kinds, and systems before
    // version 10, leave no record at all.
    if (kind < 1 || kind > 7 || !systemVersionAtLeast("10"))
        return;
    Json::Value record;
    record["event"] = "haptic";
    record["kind"] = kNames[kind - 1];
    hapticSink().write(record);
}

bool Platform::canOpenUrl(const char* url) { return url != nullptr && isWebLink(url); }

bool Platform::openUrl(const char* url) {
    Json::Value record;
    record["event"] = "open";
    record["url"] = url ? url : "";
    bool opened = false;
    if (canOpenUrl(url)) {
        PlatformBackend* backend = platformServiceState().backend;
        // Without a backend an accepted link counts as opened.
        opened = backend ? backend->openUrl(url) : true;
    } else {
        std::fprintf(stderr, "Refusing to open a link that is not http or https\n");
    }
    // Refused links are written too, with a false result, so the file shows each attempt.
    record["result"] = opened;
    urlSink().write(record);
    return opened;
}

bool Platform::openUrlWithFallback(const char* appUrl, const char* webUrl) {
    // The choice depends on the form of the first link, not on whether opening it worked. A link
    // with an app's own scheme goes straight to the web address, while an https link that the
    // backend fails to open is not followed by the second one.
    if (canOpenUrl(appUrl))
        return openUrl(appUrl);
    return openUrl(webUrl);
}

void Platform::openStorePage() { openUrl(platformServiceState().storePageUrl.c_str()); }

void Platform::setStorePageUrl(const std::string& url) { platformServiceState().storePageUrl = url; }

void Platform::showUpdateAlert(const char* title, const char* message, const char* extraMessage, const char* button) {
    PlatformServiceRecord& state = platformServiceState();
    // An alert that cannot be shown now is dropped, not queued; the caller has to ask again.
    if (state.alertUp || shellHooks().isSupportOpen())
        return;
    // Holds the alert back for two seconds after Support was pressed: with a press at 10000 ms it
    // stays away up to 12000 and may return from 12001.
    if (state.supportPressed && Time::getMilliseconds() - state.supportPressTime <= 2000)
        return;
    std::string text = message ? expandLineBreaks(message) : "Awesomeness! A new version of the game is available.";
    if (systemVersionAtLeast("11")) {
        text += extraMessage ? expandLineBreaks(extraMessage)
                             : "\n\nCannot yet see the update?\nGo to the Updates tab in the App Store app, and swipe "
                               "down to refresh the list.";
    }
    const std::string titleText = title ? expandLineBreaks(title) : "Update is available!";
    std::vector<AlertButton> buttons;
    buttons.push_back({button ? expandLineBreaks(button) : "Update", AlertButton::Action::OpenStorePage, 0});
    // Support is offered on 11.x systems alone and from the second showing on, because the count
    // is raised after the alert is presented. On the first showing it is still 0.
    if (systemVersionAtLeast("11.0") && !systemVersionAtLeast("12.0") && state.updateAlertShows >= 1)
        buttons.push_back({"Support", AlertButton::Action::OpenSupport, 87});
    presentPlatformAlert("update", titleText.c_str(), text.c_str(), std::move(buttons));
    ++state.updateAlertShows;
}

void Platform::showSystemAlert(const char* title, const char* message, const char* button, int value) {
    if (platformServiceState().alertUp)
        return;
    presentPlatformAlert("system", title ? title : "", message ? message : "",
                 {{button ? button : "", AlertButton::Action::SystemValue, value}});
}

void Platform::showSystemAlert3(const char* title, const char* message, const char* lastButton, int lastValue,
                                const char* firstButton, int firstValue, const char* secondButton, int secondValue) {
    if (platformServiceState().alertUp)
        return;
    std::vector<AlertButton> buttons;
    // The order here is the display order, and press indices follow it. A null first or second
    // name leaves that button out; the last one is added in any case, so the alert can be
    // answered. With only the second missing, index 1 reports lastValue.
    if (firstButton)
        buttons.push_back({firstButton, AlertButton::Action::SystemValue, firstValue});
    if (secondButton)
        buttons.push_back({secondButton, AlertButton::Action::SystemValue, secondValue});
    buttons.push_back({lastButton ? lastButton : "", AlertButton::Action::SystemValue, lastValue});
    presentPlatformAlert("system3", title ? title : "", message ? message : "", std::move(buttons));
}

bool showServiceAlert(const char* kind, const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttons, std::function<void(int)> answer) {
    // On false the answer is not kept and will not be called, so the caller must deal with that
    // itself. An alert without buttons is refused because no press could ever close it.
    if (platformServiceState().alertUp || buttons.empty())
        return false;
    std::vector<AlertButton> list;
    for (const std::string& name : buttons)
        list.push_back({name, AlertButton::Action::SystemValue, 0});
    presentPlatformAlert(kind, title.c_str(), message.c_str(), std::move(list));
    // Has to follow the presentation, which clears the callback. If the given function is empty, a
    // press goes to the shell's hook with the value 0 instead.
    platformServiceState().serviceAnswer = std::move(answer);
    return true;
}

bool Platform::isAlertShown() { return platformServiceState().alertUp; }

// Refers to the live record: a press or a new alert changes the list, so copy what is needed
// beyond that.
const std::vector<AlertButton>& Platform::alertButtons() { return platformServiceState().alertButtons; }

const std::string& Platform::alertTitle() { return platformServiceState().alertTitle; }

const std::string& Platform::alertMessage() { return platformServiceState().alertMessage; }

bool Platform::pressAlertButton(int index) {
    PlatformServiceRecord& state = platformServiceState();
    if (!state.alertUp || index < 0 || size_t(index) >= state.alertButtons.size())
        return false;
    // Button and callback are taken out and the record is cleared before anything is called. The
    // handler may then show the next alert at once; clearing afterwards would wipe that one, and
    // with alertUp still set it would be refused.
    const AlertButton button = state.alertButtons[size_t(index)];
    const std::function<void(int)> serviceAnswer = std::move(state.serviceAnswer);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    state.serviceAnswer = nullptr;
    state.alertUp = false;
    state.alertButtons.clear();
    state.alertTitle.clear();
    state.alertMessage.clear();
    Json::Value record;
    record["event"] = "press";
    record["button"] = button.title;
    alertSink().write(record);
    // A service gets the button's index, not its value, and the button's own action is skipped.
    if (serviceAnswer) {
        serviceAnswer(index);
        return true;
    }
    switch (button.action) {
    case AlertButton::Action::SystemValue:
        shellHooks().onSystemAlertButton(button.value);
        break;
    case AlertButton::Action::OpenStorePage:
        openStorePage();
        break;
    case AlertButton::Action::OpenSupport:
        // The press and its time are what showUpdateAlert() checks before it shows again.
        state.supportPressed = true;
        state.supportPressTime = Time::getMilliseconds();
        shellHooks().openSupport(button.value);
        break;
    }
    return true;
}

void Platform::showWebView(const std::string& url, bool reload, float x, float y, float width, float height) {
    // No view is created here: the call is counted for webViewCount() and the request is written
    // out.
    ++platformServiceState().webViews;
    Json::Value record;
    record["event"] = "webview";
    record["url"] = url;
    record["reload"] = reload;
    record["frame"] = Json::Value(Json::arrayValue);
    for (float v : {x, y, width, height})
        record["frame"].append(v);
    urlSink().write(record);
}

namespace {
// Kept outside the service record, so reset() has to clear it separately.
bool g_quitRequested = false;
}

void Platform::requestQuit() { g_quitRequested = true; }

// Reading also clears the request, so it is reported once; several requests before a read count as
// one.
bool Platform::takeQuitRequest() { return std::exchange(g_quitRequested, false); }

void Platform::closeWebViews() {
    // All views close together, so the count drops to 0 however many were opened.
    platformServiceState().webViews = 0;
    Json::Value record;
    record["event"] = "close-webviews";
    urlSink().write(record);
}

int Platform::webViewCount() { return platformServiceState().webViews; }

std::string Platform::getBundleVersion() { return platformServiceState().bundleVersion; }

void Platform::setBundleVersion(const std::string& version) { platformServiceState().bundleVersion = version; }

void Platform::onAppStarted() {}

void Platform::onAppStopping() {}

bool Platform::isAdReady(const char* placement) {
    RootViewController* controller = RootViewController::current();
    // Without a current controller no ad is ready, and showAd() likewise does nothing.
    return controller && controller->isAdReady(placement);
}

void Platform::showAd(const char* placement) {
    if (RootViewController* controller = RootViewController::current())
        controller->showAd(placement);
}

void Platform::reset() {
    PlatformServiceRecord& state = platformServiceState();
    // The backend survives the reset, while the store page address, the bundle version and the
    // alert counters return to their defaults. An alert that is up disappears without its answer
    // being called.
    PlatformBackend* backend = state.backend;
    state = PlatformServiceRecord();
    state.backend = backend;
    g_quitRequested = false;
}

}  // namespace f
