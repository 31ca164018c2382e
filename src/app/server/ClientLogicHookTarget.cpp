#include "app/server/ClientLogicHookTarget.h"

#include "logic/battle/LogicGameBattle.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "protocol/client/ServerMessageReceiver.h"
#include "protocol/transport/RawMessage.h"

namespace kv {

int32_t ClientLogicHookTarget::clientState() { return m_logic.getClientState(); }

void ClientLogicHookTarget::setClientState(int32_t state) { m_logic.setClientState(state); }

void ClientLogicHookTarget::tickHome()
{
    if (LogicGameHome* home = m_logic.getHome()) {
        home->tick();
    }
}

void ClientLogicHookTarget::tickBattle()
{
    if (LogicGameBattle* battle = m_logic.getGameBattle()) {
        battle->tick();
    }
}

int32_t ClientLogicHookTarget::homeChecksum()
{
    LogicGameHome* home = m_logic.getHome();
    return home != nullptr ? home->getChecksum() : 0;
}

int32_t ClientLogicHookTarget::battleChecksum()
{
    LogicGameBattle* battle = m_logic.getGameBattle();
    return battle != nullptr ? battle->getChecksum() : 0;
}

void ClientLogicHookTarget::onRawMessage(std::unique_ptr<RawMessage> raw)
{
    if (ServerMessageReceiver::receive(m_logic, std::move(raw))) {
        ++m_dispatched;
    } else {
        ++m_dropped;
    }
}

}  // namespace kv
