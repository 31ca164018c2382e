#pragma once

#include <string>

namespace f {

// Pixel and point sizes of the view after a layout.
struct ViewMetrics {
    int pixelWidth = 0;
    int pixelHeight = 0;
    float pointWidth = 0;
    float pointHeight = 0;
};

// Everything the shell calls above the platform layer: the analytics reports,
// the audio layer, the state machine's top state, the save file, the
// notification planner, the support client, the screen metrics, the game's
// answers to ads and alerts. The layers above install one implementation; the
// shell owns the order of the calls, so a recording implementation pins it.
// The life-cycle reports and the keyboard flag default to the platform's own
// analytics and text entry; every other operation does nothing by default.
class ShellHooks {
public:
    virtual ~ShellHooks() = default;

    // Life-cycle reports go to the analytics layer unless overridden.
    virtual void logApplicationLaunched();
    virtual void logApplicationResignActive();
    virtual void logApplicationDidEnterBackground();
    virtual void logApplicationWillEnterForeground();
    virtual void logApplicationDidBecomeActive();
    virtual void logApplicationWillTerminate();
    virtual void logReceiveLocalNotification();

    virtual void audioPause() {}
    virtual void audioResume() {}

    // The state machine exists (created by the application's init).
    virtual bool hasStateMachine() { return false; }
    virtual void topStatePause() {}
    virtual void topStateResume() {}

    virtual void saveLocalData() {}
    virtual void scheduleLocalNotifications() {}

    // The support calls go to the platform's support bridge unless overridden.
    virtual void supportInstallDelegate();
    virtual void supportRequestUnreadCount();
    virtual void supportCheckConversation();
    virtual void supportClearMetadata();
    virtual bool isSupportOpen();
    virtual void openSupport(int faqSection) { (void)faqSection; }
    // A script's "debug TEXT" line; nothing unless the program answers it.
    virtual void onDebugCommand(const std::string& text) { (void)text; }

    // The native keyboard is shown: touches then take no entry. By default
    // the text-entry model's flag.
    virtual bool isKeyboardShown();
    // UI scale factor of the current view settings.
    virtual float uiScale() { return 1.0f; }
    virtual void updateScreenMetrics(const ViewMetrics& metrics) { (void)metrics; }

    virtual void drawFatalErrorScreen() {}
    virtual void drawMessageLog() {}

    virtual void onRewardedVideoFinished() {}
    virtual void onSystemAlertButton(int value) { (void)value; }
};

// The process-wide hooks; never null (a do-nothing instance until set).
ShellHooks& shellHooks();
// Null restores the do-nothing instance. The caller keeps ownership.
void setShellHooks(ShellHooks* hooks);

}  // namespace f
