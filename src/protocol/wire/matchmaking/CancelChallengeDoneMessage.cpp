/*
 * Sends a message with no fields of its own: the type carries the information, and encode and
 * decode just run the base class steps.
 */
#include "protocol/wire/matchmaking/CancelChallengeDoneMessage.h"

CancelChallengeDoneMessage::CancelChallengeDoneMessage() : QuillonMessage(0) {}

CancelChallengeDoneMessage::~CancelChallengeDoneMessage() = default;

bool CancelChallengeDoneMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult CancelChallengeDoneMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void CancelChallengeDoneMessage::destruct()
{
    QuillonMessage::destruct();
}
