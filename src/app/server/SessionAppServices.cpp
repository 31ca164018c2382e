/*
 * Gives the application its access to the server session and watches the connection's quality. The
 * connection and message manager are fetched anew on each call, and without them these methods do
 * nothing or give 0 or false. updateConnectionMonitor feeds the monitor, which calls back into the
 * private sink methods for reports, the lag icon and a drop.
 */
#include "app/server/SessionAppServices.h"

#include "app/platform/AppClientSeams.h"
#include "app/server/ServerHooks.h"
#include "app/server/VersionInfo.h"
#include "logic/client/ClientLogic.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/Session.h"
#include "screens/ToastQueue.h"

namespace kv {

bool SessionAppServices::hasServerConnection() { return Zenthar::getServerConnection() != nullptr; }

void SessionAppServices::updateServer(float elapsed, float turnElapsed)
{
    // Equal times need one call with both flags. Otherwise the turn is updated first with its own
    // time: 0.1 for the turn and 0.5 for the connection make two calls.
    if (turnElapsed == elapsed) {
        Zenthar::update(Zenthar::UPDATE_TURN | Zenthar::UPDATE_CONNECTION, elapsed);
        return;
    }
    Zenthar::update(Zenthar::UPDATE_TURN, turnElapsed);
    Zenthar::update(Zenthar::UPDATE_CONNECTION, elapsed);
}

int32_t SessionAppServices::serverConnectionState()
{
    const Zenthar::ServerConnection* connection = Zenthar::getServerConnection();
    return connection != nullptr ? connection->getConnectionState() : 0;
}

void SessionAppServices::dropServerConnection()
{
    if (Zenthar::ServerConnection* connection = Zenthar::getServerConnection()) {
        connection->disconnect();
    }
}

void SessionAppServices::teardownServerConnection(int32_t mode)
{
    // The hooks go first, so nothing that stopping sets off reaches the target.
    ServerHooks::uninstall();
    Zenthar::stop(mode);
    m_monitor.reset();
}

void SessionAppServices::resetServerTimers()
{
    if (Zenthar::MessageManager* manager = Zenthar::getMessageManager()) {
        manager->resetKeepAlive();
    }
}

void SessionAppServices::catchUpSeconds(int32_t seconds)
{
    // The turn manager advances the time spent away in one step.
    if (seconds > 0) {
        Zenthar::updateTurn(static_cast<float>(seconds));
    }
}

void SessionAppServices::updateConnectionMonitor()
{
    Zenthar::MessageManager* manager = Zenthar::getMessageManager();
    if (manager == nullptr) {
        return;
    }
    // Seconds become whole milliseconds with the fraction cut off: 0.0857 gives 85.
    const int32_t rtt = static_cast<int32_t>(manager->getRoundTripTime() * 1000.0f);
    const bool inBattle = m_target != nullptr && m_target->clientState() == ClientLogic::STATE_BATTLE;
    m_monitor.update(manager->getKeepAliveAge(), rtt, inBattle, *this);
}

void SessionAppServices::setupServerConnection(ServerHookTarget* target, int32_t connectionMode)
{
    // install sets the data versions to -1, so it must come before the versions are read, or it
    // could wipe a pair already received.
    ServerHooks::install(target, connectionMode);
    readVersionInfo(connectionMode);
}

void SessionAppServices::reportEvent(const char* name, int32_t)
{
    if (m_target != nullptr) {
        m_target->reportEvent(name);
    }
}

void SessionAppServices::reportKeepAlive(int32_t, int32_t)
{
    if (m_target != nullptr) {
        m_target->reportEvent("Keep Alive");
    }
}

void SessionAppServices::showLagIcon(bool inBattle, bool ageOver, bool rttOver)
{
    appClientPlatform().showLagIcon(inBattle, ageOver, rttOver);
}

void SessionAppServices::dropConnection() { dropServerConnection(); }

}  // namespace kv
