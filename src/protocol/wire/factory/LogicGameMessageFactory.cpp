/*
 * Creates the messages whose table row is assigned to the game and refuses the rest, with the row
 * lookup left to MessageTypeTable.
 */
#include "protocol/wire/factory/LogicGameMessageFactory.h"

#include "protocol/wire/factory/MessageTypeTable.h"

LogicGameMessageFactory::LogicGameMessageFactory() : m_disabled(false) {}

void LogicGameMessageFactory::destruct()
{
    m_disabled = false;
}

QuillonMessage* LogicGameMessageFactory::createMessageByType(int32_t type)
{
    if (m_disabled) {
        return nullptr;
    }
    const MessageTypeRow* row = MessageTypeTable::findCreatable(type);
    // A row owned by another creator counts as unknown here: VisitHomeMessage is created, while
    // LoginMessage gives null. The caller receives a raw pointer from new and must delete it.
    return row != nullptr && row->createdBy == MessageCreator::Game ? row->create() : nullptr;
}
