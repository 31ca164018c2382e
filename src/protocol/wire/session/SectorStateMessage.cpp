#include "protocol/wire/session/SectorStateMessage.h"

SectorStateMessage::SectorStateMessage() : QuillonMessage(0) {}

SectorStateMessage::~SectorStateMessage() = default;

// The payload is empty: not even the header flag.
bool SectorStateMessage::encode()
{
    return true;
}

MessageDecodeResult SectorStateMessage::decode()
{
    return MessageDecodeResult::Ok;
}

void SectorStateMessage::destruct()
{
    QuillonMessage::destruct();
}
