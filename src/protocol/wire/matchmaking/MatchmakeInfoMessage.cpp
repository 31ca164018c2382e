/*
 * Carries two integers after the QuillonMessage part. Both use the same integer format, so
 * swapping the two lines in just one of encode() and decode() would silently exchange their
 * values.
 */
#include "protocol/wire/matchmaking/MatchmakeInfoMessage.h"

MatchmakeInfoMessage::MatchmakeInfoMessage() : QuillonMessage(0)
{
    clearFields();
}

MatchmakeInfoMessage::~MatchmakeInfoMessage() = default;

bool MatchmakeInfoMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeInt(m_estimatedWait);
    s.writeInt(m_gameType);
    return true;
}

MessageDecodeResult MatchmakeInfoMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_estimatedWait = s.readInt();
    m_gameType = s.readInt();
    return finishDecode();
}

void MatchmakeInfoMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void MatchmakeInfoMessage::clearFields()
{
    // Both fields start at -1, so an unset estimate differs from a wait of 0.
    m_estimatedWait = -1;
    m_gameType = -1;
}
