/*
 * Implements a notice that works like OpponentLeftMatchNotificationMessage: the base part is the
 * whole content, and the message type alone tells the two apart on the wire side.
 */
#include "protocol/wire/matchmaking/OpponentRejoinsMatchNotificationMessage.h"

OpponentRejoinsMatchNotificationMessage::OpponentRejoinsMatchNotificationMessage() : QuillonMessage(0) {}

OpponentRejoinsMatchNotificationMessage::~OpponentRejoinsMatchNotificationMessage() = default;

bool OpponentRejoinsMatchNotificationMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult OpponentRejoinsMatchNotificationMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void OpponentRejoinsMatchNotificationMessage::destruct()
{
    QuillonMessage::destruct();
}
