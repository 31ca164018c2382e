/*
 * Handles a request with no payload beyond the base class part: encode, decode and destruct only
 * call the base, and decode returns finishDecode's result.
 */
#include "protocol/wire/avatarstream/AskForAvatarStreamMessage.h"

AskForAvatarStreamMessage::AskForAvatarStreamMessage() : QuillonMessage(0) {}

AskForAvatarStreamMessage::~AskForAvatarStreamMessage() = default;

bool AskForAvatarStreamMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult AskForAvatarStreamMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void AskForAvatarStreamMessage::destruct()
{
    QuillonMessage::destruct();
}
