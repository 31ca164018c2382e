/*
 * Implements a message with no payload of its own: encode and decode run only the base class part,
 * and destruct has no fields to clear.
 */
#include "protocol/wire/replay/InboxOpenedMessage.h"

InboxOpenedMessage::InboxOpenedMessage() : QuillonMessage(0) {}

InboxOpenedMessage::~InboxOpenedMessage() = default;

bool InboxOpenedMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult InboxOpenedMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void InboxOpenedMessage::destruct()
{
    QuillonMessage::destruct();
}
