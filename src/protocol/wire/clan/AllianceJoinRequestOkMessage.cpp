/*
 * Has no fields of its own, so encode and decode run only the base class part, and decode still
 * ends in finishDecode for its result.
 */
#include "protocol/wire/clan/AllianceJoinRequestOkMessage.h"

AllianceJoinRequestOkMessage::AllianceJoinRequestOkMessage() : QuillonMessage(0) {}

AllianceJoinRequestOkMessage::~AllianceJoinRequestOkMessage() = default;

bool AllianceJoinRequestOkMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult AllianceJoinRequestOkMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void AllianceJoinRequestOkMessage::destruct()
{
    QuillonMessage::destruct();
}
