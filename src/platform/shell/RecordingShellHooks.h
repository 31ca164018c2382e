/*
 * Declares a hook set whose commands are recorded and whose questions are answered from plain
 * public fields. A test sets the fields first, runs the shell, then reads the recorded calls. The
 * question methods return their field and leave no entry, so how often the shell asks does not
 * change the expected list.
 */
#pragma once

#include "platform/shell/ShellHooks.h"

#include <string>
#include <vector>

namespace f {

// Hooks that note every call by name ("audioPause", "onSystemAlertButton 3")
// in order, for tests of the shell and of the layers that install hooks.
class RecordingShellHooks : public ShellHooks {
public:
    std::vector<std::string> calls;
    bool stateMachine = false;
    // Setting this makes the view pass its touches as blocked: new touches and moves are then
    // dropped, while ends still go through.
    bool keyboardShown = false;
    bool supportOpen = false;
    // Reaches the touch table as the factor for its moved distances.
    float scale = 1.0f;
    ViewMetrics lastMetrics;

    // The calls since the last take, cleared.
    std::vector<std::string> take();

    void logApplicationLaunched() override;
    void logApplicationResignActive() override;
    void logApplicationDidEnterBackground() override;
    void logApplicationWillEnterForeground() override;
    void logApplicationDidBecomeActive() override;
    void logApplicationWillTerminate() override;
    void logReceiveLocalNotification() override;
    void audioPause() override;
    void audioResume() override;
    bool hasStateMachine() override { return stateMachine; }
    void topStatePause() override;
    void topStateResume() override;
    void saveLocalData() override;
    void scheduleLocalNotifications() override;
    void supportInstallDelegate() override;
    void supportRequestUnreadCount() override;
    void supportCheckConversation() override;
    void supportClearMetadata() override;
    bool isSupportOpen() override { return supportOpen; }
    void openSupport(int faqSection) override;
    bool isKeyboardShown() override { return keyboardShown; }
    float uiScale() override { return scale; }
    void updateScreenMetrics(const ViewMetrics& metrics) override;
    void drawFatalErrorScreen() override;
    void drawMessageLog() override;
    void onRewardedVideoFinished() override;
    void onSystemAlertButton(int value) override;
};

}  // namespace f
