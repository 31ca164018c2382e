/*
 * Holds the hook object the shell calls through and the defaults that forward to the platform's
 * analytics, support and text entry. Callers fetch the current hooks by reference, and installing
 * another object redirects later calls. With nothing installed, the base class itself answers.
 */
#include "platform/shell/ShellHooks.h"

#include "platform/analytics/Analytics.h"
#include "platform/support/PlatformSupport.h"
#include "platform/text/TextInput.h"

namespace f {

namespace {

// The fallback is a plain ShellHooks, so life-cycle reports and support calls still go out while
// it is in use.
ShellHooks g_nullShellHooks;
ShellHooks* g_shellHooks = &g_nullShellHooks;

}  // namespace

void ShellHooks::logApplicationLaunched() { kv::Analytics::logApplicationLaunched(); }
void ShellHooks::logApplicationResignActive() { kv::Analytics::logApplicationResignActive(); }
void ShellHooks::logApplicationDidEnterBackground() { kv::Analytics::logApplicationDidEnterBackground(); }
void ShellHooks::logApplicationWillEnterForeground() { kv::Analytics::logApplicationWillEnterForeground(); }
void ShellHooks::logApplicationDidBecomeActive() { kv::Analytics::logApplicationDidBecomeActive(); }
void ShellHooks::logApplicationWillTerminate() { kv::Analytics::logApplicationWillTerminate(); }
void ShellHooks::logReceiveLocalNotification() { kv::Analytics::logReceiveLocalNotification(); }
void ShellHooks::supportInstallDelegate() { PlatformSupport::supportInstallDelegate(); }
void ShellHooks::supportRequestUnreadCount() { PlatformSupport::supportRequestUnreadCount(); }
void ShellHooks::supportCheckConversation() { PlatformSupport::supportCheckConversation(); }
void ShellHooks::supportClearMetadata() { PlatformSupport::supportClearMetadata(); }
bool ShellHooks::isSupportOpen() { return PlatformSupport::isSupportSessionActive(); }
bool ShellHooks::isKeyboardShown() { return TextInput::keyboardShown(); }

ShellHooks& shellHooks() { return *g_shellHooks; }

// Stores the bare pointer: installed hooks must outlive their use, so pass null before destroying
// them.
void setShellHooks(ShellHooks* hooks) { g_shellHooks = hooks ? hooks : &g_nullShellHooks; }

}  // namespace f
