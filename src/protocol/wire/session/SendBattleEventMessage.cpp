/*
 * Wraps one battle event: the base part goes first, then the event writes or reads itself on the
 * same stream. A change to the event's own encoding therefore changes this message's payload too.
 */
#include "protocol/wire/session/SendBattleEventMessage.h"

SendBattleEventMessage::SendBattleEventMessage() : QuillonMessage(0)
{
    clearFields();
}

SendBattleEventMessage::~SendBattleEventMessage() = default;

bool SendBattleEventMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    m_battleEvent.encode(&s);
    return true;
}

MessageDecodeResult SendBattleEventMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_battleEvent.decode(&s);
    return finishDecode();
}

void SendBattleEventMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void SendBattleEventMessage::clearFields()
{
    m_battleEvent.clear();
}
