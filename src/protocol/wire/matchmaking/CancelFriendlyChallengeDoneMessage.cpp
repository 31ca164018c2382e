/*
 * Gives a message without payload of its own its wire behaviour: encode() and decode() run the
 * base part, encode() returns true every time, and decode() reports what finishDecode() returns.
 */
#include "protocol/wire/matchmaking/CancelFriendlyChallengeDoneMessage.h"

CancelFriendlyChallengeDoneMessage::CancelFriendlyChallengeDoneMessage() : QuillonMessage(0) {}

CancelFriendlyChallengeDoneMessage::~CancelFriendlyChallengeDoneMessage() = default;

bool CancelFriendlyChallengeDoneMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult CancelFriendlyChallengeDoneMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void CancelFriendlyChallengeDoneMessage::destruct()
{
    QuillonMessage::destruct();
}
