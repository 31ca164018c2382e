/*
 * Connects the server session to the game through callbacks that forward to one ServerHookTarget.
 * The target's client state decides whether a tick or checksum goes to the battle or the home,
 * while session events become state changes, toasts, alerts or a dropped connection. install has
 * to run before the session can reach the target, and uninstall empties the callbacks and puts the
 * default target back. The versions and counters live in file-level state and can still be read
 * after that.
 */
#include "app/server/ServerHooks.h"

#include <cstdio>

#include "app/server/VersionInfo.h"

#include "app/server/ServerEvents.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "logic/client/ClientLogic.h"
#include "online/services/LeaderBoard.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/session/DebugChannel.h"
#include "protocol/session/SessionCallbacks.h"

namespace kv {

namespace {

// Used whenever no target is installed, so the hooks can call through g_hookTarget without a null
// test.
ServerHookTarget g_nullHookTarget;
ServerHookTarget* g_hookTarget = &g_nullHookTarget;
// Until install sets the mode, 2 makes isServerVersion compare the versions instead of accepting
// them all.
int32_t g_hookConnectionMode = 2;
int32_t g_serverDataVersion[2] = {-1, -1};
int32_t g_outOfSyncCount = 0;
int32_t g_playersOnline = -1;

constexpr int32_t kShutdownNoticeText = 593;

}  // namespace

// Unlike the other defaults this one acts, so an alert is raised even with the default target.
void ServerHookTarget::showAlert(int32_t kind) { SystemAlerts::show(kind); }

// The target is borrowed and must live until uninstall or the next install. The lambdas capture
// nothing and read g_hookTarget at each call, so replacing it redirects them all. Versions and the
// players count go back to -1 here, but the out-of-sync count carries on.
void ServerHooks::install(ServerHookTarget* target, int32_t connectionMode)
{
    g_hookTarget = target != nullptr ? target : &g_nullHookTarget;
    g_hookConnectionMode = connectionMode;
    g_serverDataVersion[0] = -1;
    g_serverDataVersion[1] = -1;
    Zenthar::setLogicTickCallback([] { onLogicTick(); });
    Zenthar::setChecksumCallback([] { return getLogicChecksum(); });
    Zenthar::setRestoreStateCallback([](const uint8_t* bytes, int32_t count, int32_t flags) {
        return g_hookTarget->decodeState(bytes, count, flags);
    });
    Zenthar::setServerCommandCallback([](const Zenthar::ServerCommandRecord& command, int32_t flags) {
        return g_hookTarget->executeCommand(command.type, command.payload, command.length, command.issueTick, flags);
    });
    Zenthar::setSessionEventCallback([](int32_t kind, int32_t a, int32_t b) { onServerEvent(kind, a, b); });
    Zenthar::setRawMessageCallback(
        [](std::unique_ptr<RawMessage> message) { g_hookTarget->onRawMessage(std::move(message)); });
    g_playersOnline = -1;
    Zenthar::setPlayersOnlineCallback([](int32_t code, int32_t count, int32_t) {
        // A nonzero code or a negative count leaves the last number standing.
        if (code != 0 || count < 0) {
            return;
        }
        // Prints only on a change. As install sets -1, the first valid count is printed even when
        // it is 0.
        if (count != g_playersOnline) {
            std::printf("session: %d players online\n", count);
            std::fflush(stdout);
        }
        g_playersOnline = count;
    });
    Zenthar::setDebugMessageCallback([](const char* text, int32_t) {
        // Passing null to %s is undefined, so it is printed as an empty text.
        std::printf("session debug: %s\n", text != nullptr ? text : "");
        std::fflush(stdout);
    });
}

void ServerHooks::uninstall()
{
    Zenthar::setLogicTickCallback(nullptr);
    Zenthar::setChecksumCallback(nullptr);
    Zenthar::setRestoreStateCallback(nullptr);
    Zenthar::setServerCommandCallback(nullptr);
    Zenthar::setSessionEventCallback(nullptr);
    Zenthar::setRawMessageCallback(nullptr);
    Zenthar::setPlayersOnlineCallback(nullptr);
    Zenthar::setDebugMessageCallback(nullptr);
    // The handlers are public and can still be called directly; from here on they reach the
    // default target and not one that may be gone.
    g_hookTarget = &g_nullHookTarget;
}

// Index 1, the second number of the pair, is the one isServerVersion compares with.
int32_t ServerHooks::serverDataVersion() { return g_serverDataVersion[1]; }
int32_t ServerHooks::serverDataVersionFirst() { return g_serverDataVersion[0]; }
int32_t ServerHooks::outOfSyncCount() { return g_outOfSyncCount; }
int32_t ServerHooks::playersOnline() { return g_playersOnline; }

bool ServerHooks::isServerVersion(int32_t major, int32_t build, int32_t dataVersion)
{
    if (g_hookConnectionMode == 0 || g_hookConnectionMode == 1) {
        return true;
    }
    const ClientVersions& own = lastVersionInfo().versions;
    // All three must match: with own versions 3 and 120 and a login that gave 45, only 3, 120, 45
    // passes. Before a login the stored value is -1, so an ordinary data version is refused.
    return major == own.major && build == own.build && dataVersion == g_serverDataVersion[1];
}

void ServerHooks::onLogicTick()
{
    // In states other than battle and home a tick does nothing, so neither logic advances.
    switch (g_hookTarget->clientState()) {
        case ClientLogic::STATE_BATTLE:
            g_hookTarget->tickBattle();
            break;
        case ClientLogic::STATE_HOME:
            g_hookTarget->tickHome();
            // The leaderboard's refresh countdown runs on home ticks.
            LeaderBoardTimer::tick();
            break;
        default:
            break;
    }
}

int32_t ServerHooks::getLogicChecksum()
{
    // Chooses by the same states as onLogicTick, so the checksum comes from the logic that is
    // being ticked. Keep the two switches in step; other states give 0.
    switch (g_hookTarget->clientState()) {
        case ClientLogic::STATE_BATTLE:
            return g_hookTarget->battleChecksum();
        case ClientLogic::STATE_HOME:
            return g_hookTarget->homeChecksum();
        default:
            return 0;
    }
}

void ServerHooks::onServerEvent(int32_t kind, int32_t a, int32_t b)
{
    ServerHookTarget& target = *g_hookTarget;
    switch (kind) {
        case 1:
            // Runs from 0 to 240 and then starts again at 0, so it is not a running total. Outside
            // the home state the event is only counted.
            g_outOfSyncCount = (g_outOfSyncCount + 1) % 241;
            if (target.clientState() == ClientLogic::STATE_HOME) {
                target.reportEvent("Menu Out of Sync");
                target.dropConnection();
            }
            break;
        case 2: {
            // For this kind a is the status code and b is not used. The mapping only decides; the
            // switch below carries the action out on the target.
            const ConnectionStatusAction action = connectionStatusAction(a, g_hookConnectionMode, target.clientState());
            switch (action.kind) {
                case ConnectionStatusAction::OfflineMode:
                    target.showToast("Entering Debug OFFLINE Mode", 0);
                    target.setClientState(ClientLogic::STATE_OFFLINE);
                    break;
                case ConnectionStatusAction::SetClientState:
                    target.setClientState(action.value);
                    break;
                case ConnectionStatusAction::ShowAlert:
                    target.showAlert(action.value);
                    break;
                case ConnectionStatusAction::ConnectionLost:
                    target.connectionLost();
                    break;
                default:
                    break;
            }
            break;
        }
        case 3:
            // Replaces the -1 pair from install; data can match in isServerVersion from now on.
            g_serverDataVersion[0] = a;
            g_serverDataVersion[1] = b;
            break;
        case 4:
            target.showToast(Localization::getTextByIndex(kShutdownNoticeText).c_str(), 1);
            break;
        case 5:
            // Only raises the alert for an account opened elsewhere. The connection is dropped
            // later, through the alert handler, once the player answers.
            target.showAlert(4);
            break;
        default:
            break;
    }
}

}  // namespace kv
