/*
 * Implements a request with no fields: each override forwards to QuillonMessage, and decode() then
 * takes its result from finishDecode().
 */
#include "protocol/wire/matchmaking/CancelMatchmakeMessage.h"

CancelMatchmakeMessage::CancelMatchmakeMessage() : QuillonMessage(0) {}

CancelMatchmakeMessage::~CancelMatchmakeMessage() = default;

bool CancelMatchmakeMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult CancelMatchmakeMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void CancelMatchmakeMessage::destruct()
{
    QuillonMessage::destruct();
}
