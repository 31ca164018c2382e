/*
 * A request without parameters: encode and decode pass through to the base class, and encode
 * always returns true because no field can be missing.
 */
#include "protocol/wire/clan/AskForJoinableAlliancesListMessage.h"

AskForJoinableAlliancesListMessage::AskForJoinableAlliancesListMessage() : QuillonMessage(0) {}

AskForJoinableAlliancesListMessage::~AskForJoinableAlliancesListMessage() = default;

bool AskForJoinableAlliancesListMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult AskForJoinableAlliancesListMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void AskForJoinableAlliancesListMessage::destruct()
{
    QuillonMessage::destruct();
}
