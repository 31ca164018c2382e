#include "protocol/session/ClientSessionAdapter.h"

#include "protocol/session/CommandSubmission.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/RealtimeCb.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/Session.h"

namespace Zenthar {

int32_t ClientSessionAdapter::beginCommandSend(int32_t type)
{
    m_request = CommandSendRequest();
    m_request.type = type;
    return reserveCommand(&m_request);
}

int32_t ClientSessionAdapter::finishCommandSend(int32_t type, const uint8_t* payload, int32_t length)
{
    // The reserve's ticks stay; the payload is the caller's for this call.
    m_request.type = type;
    m_request.payload = payload;
    m_request.length = payload != nullptr && length > 0 ? length : 0;
    const int32_t result = attachCommandPayload(&m_request);
    m_request.payload = nullptr;
    m_request.length = 0;
    return result;
}

void ClientSessionAdapter::cancelCommandSend()
{
    cancelReservedCommand();
}

int64_t ClientSessionAdapter::getAccountId() const
{
    return Zenthar::getAccountId();
}

int32_t ClientSessionAdapter::getState() const
{
    return Zenthar::getState();
}

void ClientSessionAdapter::setState(int32_t state)
{
    Zenthar::setState(state);
}

bool ClientSessionAdapter::isLoggedIn() const
{
    const ServerConnection* connection = getServerConnection();
    return connection != nullptr && connection->isLoggedIn();
}

void ClientSessionAdapter::resetServerTimers()
{
    if (MessageManager* manager = getMessageManager())
        manager->resetKeepAlive();
}

void ClientSessionAdapter::catchUp(int32_t seconds)
{
    if (seconds > 0)
        updateTurn(static_cast<float>(seconds));
}

void ClientSessionAdapter::publishBattle(LogicRealtimeListener* battle)
{
    setBattle(battle);
}

} // namespace Zenthar
