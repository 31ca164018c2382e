/*
 * Encodes and decodes a notice whose arrival is its whole content; a field added later must be
 * written and read after the base calls.
 */
#include "protocol/wire/matchmaking/CancelMatchmakeDoneMessage.h"

CancelMatchmakeDoneMessage::CancelMatchmakeDoneMessage() : QuillonMessage(0) {}

CancelMatchmakeDoneMessage::~CancelMatchmakeDoneMessage() = default;

bool CancelMatchmakeDoneMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult CancelMatchmakeDoneMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void CancelMatchmakeDoneMessage::destruct()
{
    QuillonMessage::destruct();
}
