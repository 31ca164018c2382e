/*
 * Implements a failure notice that carries no reason or id; both directions handle the base part
 * alone, and encode() returns true unconditionally.
 */
#include "protocol/wire/matchmaking/ChallengeFailedMessage.h"

ChallengeFailedMessage::ChallengeFailedMessage() : QuillonMessage(0) {}

ChallengeFailedMessage::~ChallengeFailedMessage() = default;

bool ChallengeFailedMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult ChallengeFailedMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void ChallengeFailedMessage::destruct()
{
    QuillonMessage::destruct();
}
