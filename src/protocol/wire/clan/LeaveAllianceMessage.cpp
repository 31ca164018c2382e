/*
 * Adds no fields, so encode, decode and destruct pass straight to the base class and the message
 * type alone carries the request.
 */
#include "protocol/wire/clan/LeaveAllianceMessage.h"

LeaveAllianceMessage::LeaveAllianceMessage() : QuillonMessage(0) {}

LeaveAllianceMessage::~LeaveAllianceMessage() = default;

bool LeaveAllianceMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult LeaveAllianceMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void LeaveAllianceMessage::destruct()
{
    QuillonMessage::destruct();
}
