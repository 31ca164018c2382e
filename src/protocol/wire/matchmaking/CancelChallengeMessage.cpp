/*
 * Handles a request without a payload, so encode adds nothing after the base class and decode goes
 * straight to finishDecode.
 */
#include "protocol/wire/matchmaking/CancelChallengeMessage.h"

CancelChallengeMessage::CancelChallengeMessage() : QuillonMessage(0) {}

CancelChallengeMessage::~CancelChallengeMessage() = default;

bool CancelChallengeMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult CancelChallengeMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void CancelChallengeMessage::destruct()
{
    QuillonMessage::destruct();
}
