/*
 * Implements a notice with no match or player id in it; encode() and decode() handle the
 * QuillonMessage part alone, and finishDecode() supplies the decode result.
 */
#include "protocol/wire/matchmaking/OpponentLeftMatchNotificationMessage.h"

OpponentLeftMatchNotificationMessage::OpponentLeftMatchNotificationMessage() : QuillonMessage(0) {}

OpponentLeftMatchNotificationMessage::~OpponentLeftMatchNotificationMessage() = default;

bool OpponentLeftMatchNotificationMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult OpponentLeftMatchNotificationMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void OpponentLeftMatchNotificationMessage::destruct()
{
    QuillonMessage::destruct();
}
