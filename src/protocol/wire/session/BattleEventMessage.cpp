/*
 * Wraps one LogicBattleEvent as a message: the event writes, reads and clears itself, so its
 * stream layout is defined by the event class and not here.
 */
#include "protocol/wire/session/BattleEventMessage.h"

BattleEventMessage::BattleEventMessage() : QuillonMessage(0)
{
    clearFields();
}

BattleEventMessage::~BattleEventMessage() = default;

bool BattleEventMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    m_battleEvent.encode(&s);
    return true;
}

MessageDecodeResult BattleEventMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_battleEvent.decode(&s);
    return finishDecode();
}

void BattleEventMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void BattleEventMessage::clearFields()
{
    m_battleEvent.clear();
}
