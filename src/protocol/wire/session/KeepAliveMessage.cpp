/*
 * Encodes and decodes a message without fields of its own, so both directions run just the base
 * class step.
 */
#include "protocol/wire/session/KeepAliveMessage.h"

KeepAliveMessage::KeepAliveMessage() : QuillonMessage(0) {}

KeepAliveMessage::~KeepAliveMessage() = default;

bool KeepAliveMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult KeepAliveMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void KeepAliveMessage::destruct()
{
    QuillonMessage::destruct();
}
