/*
 * Replaces the shell's outgoing calls with entries in one list of strings, so the order of calls
 * can be compared as text. The overrides here do not call the base class, so life-cycle and
 * support calls reach neither analytics nor the support bridge. Calls with an integer argument add
 * it after a space, while a metrics update keeps its values in a separate field. Taking the list
 * empties it, which lets a test check one step at a time.
 */
#include "platform/shell/RecordingShellHooks.h"

namespace f {

// Swapping with an empty vector hands over the entries and leaves the member empty in one step.
// After audioPause and audioResume the first take returns those two names, and a second take
// straight after returns an empty list.
std::vector<std::string> RecordingShellHooks::take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
}

void RecordingShellHooks::logApplicationLaunched() { calls.emplace_back("logApplicationLaunched"); }
void RecordingShellHooks::logApplicationResignActive() { calls.emplace_back("logApplicationResignActive"); }
void RecordingShellHooks::logApplicationDidEnterBackground() { calls.emplace_back("logApplicationDidEnterBackground"); }
void RecordingShellHooks::logApplicationWillEnterForeground() { calls.emplace_back("logApplicationWillEnterForeground"); }
void RecordingShellHooks::logApplicationDidBecomeActive() { calls.emplace_back("logApplicationDidBecomeActive"); }
void RecordingShellHooks::logApplicationWillTerminate() { calls.emplace_back("logApplicationWillTerminate"); }
void RecordingShellHooks::logReceiveLocalNotification() { calls.emplace_back("logReceiveLocalNotification"); }
void RecordingShellHooks::audioPause() { calls.emplace_back("audioPause"); }
void RecordingShellHooks::audioResume() { calls.emplace_back("audioResume"); }
void RecordingShellHooks::topStatePause() { calls.emplace_back("topStatePause"); }
void RecordingShellHooks::topStateResume() { calls.emplace_back("topStateResume"); }
void RecordingShellHooks::saveLocalData() { calls.emplace_back("saveLocalData"); }
void RecordingShellHooks::scheduleLocalNotifications() { calls.emplace_back("scheduleLocalNotifications"); }
void RecordingShellHooks::supportInstallDelegate() { calls.emplace_back("supportInstallDelegate"); }
void RecordingShellHooks::supportRequestUnreadCount() { calls.emplace_back("supportRequestUnreadCount"); }
void RecordingShellHooks::supportCheckConversation() { calls.emplace_back("supportCheckConversation"); }
void RecordingShellHooks::supportClearMetadata() { calls.emplace_back("supportClearMetadata"); }
// The argument becomes part of the entry: openSupport(4) is stored as "openSupport 4".
void RecordingShellHooks::openSupport(int faqSection) { calls.push_back("openSupport " + std::to_string(faqSection)); }
void RecordingShellHooks::updateScreenMetrics(const ViewMetrics& metrics) {
    // The entry holds just the name, so the sizes are kept here; a later update overwrites them.
    lastMetrics = metrics;
    calls.emplace_back("updateScreenMetrics");
}
void RecordingShellHooks::drawFatalErrorScreen() { calls.emplace_back("drawFatalErrorScreen"); }
void RecordingShellHooks::drawMessageLog() { calls.emplace_back("drawMessageLog"); }
void RecordingShellHooks::onRewardedVideoFinished() { calls.emplace_back("onRewardedVideoFinished"); }
void RecordingShellHooks::onSystemAlertButton(int value) {
    calls.push_back("onSystemAlertButton " + std::to_string(value));
}

}  // namespace f
