/*
 * Puts one battle event on the wire with the same steps as SendBattleEventMessage: the base part,
 * then the event's own encoding. Clearing goes through the event's clear, in the constructor as
 * well as in destruct.
 */
#include "protocol/wire/session/SendBattleEventSpectateMessage.h"

SendBattleEventSpectateMessage::SendBattleEventSpectateMessage() : QuillonMessage(0)
{
    clearFields();
}

SendBattleEventSpectateMessage::~SendBattleEventSpectateMessage() = default;

bool SendBattleEventSpectateMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    m_battleEvent.encode(&s);
    return true;
}

MessageDecodeResult SendBattleEventSpectateMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_battleEvent.decode(&s);
    return finishDecode();
}

void SendBattleEventSpectateMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void SendBattleEventSpectateMessage::clearFields()
{
    m_battleEvent.clear();
}
