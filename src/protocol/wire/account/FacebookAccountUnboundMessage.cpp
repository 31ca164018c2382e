/*
 * Encodes and decodes a message with no fields of its own, leaving the work to QuillonMessage and
 * finishDecode().
 */
#include "protocol/wire/account/FacebookAccountUnboundMessage.h"

FacebookAccountUnboundMessage::FacebookAccountUnboundMessage() : QuillonMessage(0) {}

FacebookAccountUnboundMessage::~FacebookAccountUnboundMessage() = default;

bool FacebookAccountUnboundMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult FacebookAccountUnboundMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void FacebookAccountUnboundMessage::destruct()
{
    QuillonMessage::destruct();
}
