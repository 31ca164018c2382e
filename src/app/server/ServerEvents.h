#pragma once

#include <cstdint>

namespace kv {

// What a connection-status code from the session asks of the game.
struct ConnectionStatusAction {
    enum Kind : int32_t {
        Ignore = 0,
        SetClientState,   // value: the client state
        ShowAlert,        // value: the system alert kind
        ConnectionLost,   // the client logic's connection-lost handling
        OfflineMode,      // local server only: client state 3 and a toast
    };
    Kind kind = Ignore;
    int32_t value = 0;
};

// connectionMode 0 is the local server; clientState the current client state
// (a lost connection in offline debug mode, state 3, is ignored).
ConnectionStatusAction connectionStatusAction(int32_t code, int32_t connectionMode, int32_t clientState);

// System alerts that stop the game until answered: kinds 1 maintenance, 2
// login error, 3 notice to accept, 4 account opened elsewhere, 5 personal
// break, 6 locked, 7 banned.
struct SystemAlertTexts {
    int32_t title;
    int32_t message;
    int32_t button;
    int32_t secondButton;  // -1 for one button
    const char* analytics;  // failed-login reason, or null
};
// Null for a kind outside 1..7.
const SystemAlertTexts* systemAlertTexts(int32_t kind);

class SystemAlerts {
public:
    class Presenter {
    public:
        virtual ~Presenter() = default;
        // False when the platform could not show it now (another alert is up).
        virtual bool present(int32_t kind, const SystemAlertTexts& texts) = 0;
    };
    // What an answer leads to beyond clearing the alert.
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void openNoticePage() {}
        virtual void acceptNotice() {}
        virtual void reportFailedLogin(const char* /*reason*/) {}
        virtual void reportAnotherDeviceDisconnect() {}
        virtual void dropConnection() {}
    };

    // Sets the shown flag and the kind; an alert the platform cannot show
    // yet stays pending and is shown by a later update, so the game never
    // waits for an answer to an alert nobody sees.
    static void show(int32_t kind);
    static bool isShown();
    static int32_t kind();
    static bool isPending();
    // Each frame, before anything that the alert stops.
    static void update();
    static void onButton(int32_t answer);

    // Null restores the defaults (the platform's alert, no side effects).
    static void setPresenter(Presenter* presenter);
    static void setHandler(Handler* handler);
    static void reset();
};

}  // namespace kv
