/*
 * Adds nothing to the base class part: the request has no parameters, so encode, decode and
 * destruct just forward and the message type says it all.
 */
#include "protocol/wire/clanstream/AskForAllianceStreamMessage.h"

AskForAllianceStreamMessage::AskForAllianceStreamMessage() : QuillonMessage(0) {}

AskForAllianceStreamMessage::~AskForAllianceStreamMessage() = default;

bool AskForAllianceStreamMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult AskForAllianceStreamMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void AskForAllianceStreamMessage::destruct()
{
    QuillonMessage::destruct();
}
