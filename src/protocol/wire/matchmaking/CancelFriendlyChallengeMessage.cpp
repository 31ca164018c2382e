/*
 * Implements a cancel request as a bare QuillonMessage: nothing is written after the base part, so
 * decode() goes straight from the base read to finishDecode().
 */
#include "protocol/wire/matchmaking/CancelFriendlyChallengeMessage.h"

CancelFriendlyChallengeMessage::CancelFriendlyChallengeMessage() : QuillonMessage(0) {}

CancelFriendlyChallengeMessage::~CancelFriendlyChallengeMessage() = default;

bool CancelFriendlyChallengeMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult CancelFriendlyChallengeMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void CancelFriendlyChallengeMessage::destruct()
{
    QuillonMessage::destruct();
}
