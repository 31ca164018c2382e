/*
 * Maps session status codes to actions for the game and runs the system alerts that wait for an
 * answer. One alert at a time is held in file-level state: show stores its kind and tries to
 * present it, update tries again while it is pending, and onButton clears it and passes the
 * consequence to the handler. The presenter and handler can be replaced without touching that
 * sequence.
 */
#include "app/server/ServerEvents.h"

#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "logic/client/ClientLogic.h"
#include "platform/services/Platform.h"

namespace kv {

ConnectionStatusAction connectionStatusAction(int32_t code, int32_t connectionMode, int32_t clientState)
{
    using A = ConnectionStatusAction;
    using L = ClientLogic;
    switch (code) {
        case 2:
            // Only the local server turns code 2 into offline mode; with other modes it stops the
            // login just as code 4 does.
            if (connectionMode == 0) {
                return {A::OfflineMode, L::STATE_OFFLINE};
            }
            return {A::SetClientState, L::STATE_LOGIN_STOPPED};
        case 4:
            return {A::SetClientState, L::STATE_LOGIN_STOPPED};
        case 3:
            return clientState == L::STATE_OFFLINE ? A{} : A{A::ConnectionLost, 0};
        case 5:
        case 7:
            return {A::SetClientState, L::STATE_LOGIN_REFUSED};
        case 6:
            return {A::SetClientState, L::STATE_NEW_CONTENT};
        case 8:
            return {A::SetClientState, L::STATE_MAINTENANCE};
        case 9:
            return {A::ShowAlert, 7};
        case 10:
            return {A::ShowAlert, 6};
        case 14:
            return {A::ShowAlert, 5};
        default:
            // An unlisted code gives Ignore with value 0, so it has no effect until it gets a
            // case.
            return {};
    }
}

namespace {

// Rows are found by kind - 1, so their order is the kind numbering: kind 3 reads row 2, the one
// with a second button.
const SystemAlertTexts kSystemAlertTexts[7] = {
    {2003, 2004, 2005, -1, nullptr},
    {1999, 2000, 2001, -1, nullptr},
    {1833, 1836, 1837, 704, nullptr},
    {782, 783, 688, -1, "Account Another Device"},
    {1804, 1801, 688, -1, "Account Personal Break"},
    {1804, 1802, 688, -1, "Account Locked"},
    {1804, 1803, 688, -1, "Account Banned"},
};

class PlatformAlertPresenter : public SystemAlerts::Presenter {
public:
    bool present(int32_t, const SystemAlertTexts& t) override
    {
        // Returning false keeps the alert pending, so update() calls again until the other alert
        // is gone.
        if (f::Platform::isAlertShown()) {
            return false;
        }
        const char* title = Localization::getTextByIndex(t.title).c_str();
        const char* message = Localization::getTextByIndex(t.message).c_str();
        const char* button = Localization::getTextByIndex(t.button).c_str();
        if (t.secondButton >= 0) {
            const char* second = Localization::getTextByIndex(t.secondButton).c_str();
            // The second button is paired with 1 and the main one with 0; for kind 3, onButton
            // takes 1 as opening the notice page and other answers as accepting.
            f::Platform::showSystemAlert3(title, message, second, 1, button, 0, nullptr, -1);
        } else {
            f::Platform::showSystemAlert(title, message, button, 0);
        }
        return true;
    }
};

PlatformAlertPresenter g_platformAlertPresenter;
SystemAlerts::Handler g_defaultAlertHandler;
// Neither pointer is ever null, as the setters put the default back, so both are called untested.
// They do not own their objects, which must outlive their use here.
SystemAlerts::Presenter* g_alertPresenter = &g_platformAlertPresenter;
SystemAlerts::Handler* g_alertHandler = &g_defaultAlertHandler;
bool g_alertShown = false;
bool g_alertPending = false;
int32_t g_alertKind = 0;

}  // namespace

const SystemAlertTexts* systemAlertTexts(int32_t kind)
{
    return kind >= 1 && kind <= 7 ? &kSystemAlertTexts[kind - 1] : nullptr;
}

void SystemAlerts::show(int32_t kind)
{
    const SystemAlertTexts* texts = systemAlertTexts(kind);
    if (texts == nullptr) {
        return;
    }
    // Set before the handler and presenter run, so isShown() and kind() already answer for this
    // alert if either asks. A valid kind replaces one that is still up.
    g_alertShown = true;
    g_alertKind = kind;
    if (texts->analytics != nullptr) {
        g_alertHandler->reportFailedLogin(texts->analytics);
    }
    g_alertPending = !g_alertPresenter->present(kind, *texts);
}

bool SystemAlerts::isShown() { return g_alertShown; }
int32_t SystemAlerts::kind() { return g_alertKind; }
bool SystemAlerts::isPending() { return g_alertPending; }

void SystemAlerts::update()
{
    if (g_alertShown && g_alertPending) {
        // show() stores only kinds that have texts, so the lookup cannot be null here. A retry
        // does not report the failed login again.
        g_alertPending = !g_alertPresenter->present(g_alertKind, *systemAlertTexts(g_alertKind));
    }
}

void SystemAlerts::onButton(int32_t answer)
{
    if (!g_alertShown) {
        return;
    }
    // The kind is copied and the state cleared before the handler runs, so an alert the handler
    // itself shows is not wiped afterwards.
    const int32_t kind = g_alertKind;
    g_alertShown = false;
    g_alertPending = false;
    g_alertKind = 0;
    switch (kind) {
        case 3:
            if (answer == 1) {
                g_alertHandler->openNoticePage();
            } else {
                g_alertHandler->acceptNotice();
            }
            break;
        case 4:
            g_alertHandler->reportAnotherDeviceDisconnect();
            g_alertHandler->dropConnection();
            break;
        case 5:
        case 6:
        case 7:
            g_alertHandler->dropConnection();
            break;
        // Kinds 1 and 2 need nothing beyond the clearing above.
        default:
            break;
    }
}

void SystemAlerts::setPresenter(Presenter* presenter)
{
    g_alertPresenter = presenter != nullptr ? presenter : &g_platformAlertPresenter;
}

void SystemAlerts::setHandler(Handler* handler) { g_alertHandler = handler != nullptr ? handler : &g_defaultAlertHandler; }

// Clears the alert without calling the handler; the presenter and handler stay as set.
void SystemAlerts::reset()
{
    g_alertShown = false;
    g_alertPending = false;
    g_alertKind = 0;
}

}  // namespace kv
