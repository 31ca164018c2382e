/*
 * Creates the session's messages from MessageTypeTable, choosing by the row's creator and the
 * current mode. Outside battle, types that the session doesn't claim pass on to the chained
 * factory.
 */
#include "protocol/wire/factory/LogicZentharMessageFactory.h"

#include "protocol/wire/factory/MessageTypeTable.h"

LogicZentharMessageFactory::LogicZentharMessageFactory(bool battleMode, LogicMessageFactory* chained)
    : m_battleMode(battleMode), m_chained(chained)
{
}

// Leaves the factory in non-battle mode with no fallback; the chained factory is only forgotten,
// not deleted.
void LogicZentharMessageFactory::destruct()
{
    m_battleMode = false;
    m_chained = nullptr;
}

QuillonMessage* LogicZentharMessageFactory::createMessageByType(int32_t type)
{
    const MessageTypeRow* row = MessageTypeTable::findCreatable(type);
    if (m_battleMode) {
        // Returns without trying the chained factory. SectorStateMessage is created here, while
        // LoginMessage gives null although it has a row.
        return row != nullptr && row->createdBy == MessageCreator::ZentharAlsoInBattle ? row->create() : nullptr;
    }
    // Outside battle both session groups are accepted, so the battle types work in either mode.
    if (row != nullptr &&
        (row->createdBy == MessageCreator::Zenthar || row->createdBy == MessageCreator::ZentharAlsoInBattle)) {
        return row->create();
    }
    // Reached when there is no creatable row or the row belongs to the game. OwnHomeDataMessage,
    // for example, is marked Game and can only come from the chained factory.
    return m_chained != nullptr ? m_chained->createMessageByType(type) : nullptr;
}
