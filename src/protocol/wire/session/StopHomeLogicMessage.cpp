/*
 * Carries no fields, but still runs the base class's encode and decode, unlike SectorStateMessage,
 * which skips them.
 */
#include "protocol/wire/session/StopHomeLogicMessage.h"

StopHomeLogicMessage::StopHomeLogicMessage() : QuillonMessage(0) {}

StopHomeLogicMessage::~StopHomeLogicMessage() = default;

bool StopHomeLogicMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult StopHomeLogicMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void StopHomeLogicMessage::destruct()
{
    QuillonMessage::destruct();
}
