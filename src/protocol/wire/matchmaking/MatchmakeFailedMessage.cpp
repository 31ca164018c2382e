/*
 * Carries a single error code after the QuillonMessage part, as a writeInt()/readInt() pair.
 */
#include "protocol/wire/matchmaking/MatchmakeFailedMessage.h"

MatchmakeFailedMessage::MatchmakeFailedMessage() : QuillonMessage(0)
{
    clearFields();
}

MatchmakeFailedMessage::~MatchmakeFailedMessage() = default;

bool MatchmakeFailedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeInt(m_errorCode);
    return true;
}

MessageDecodeResult MatchmakeFailedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_errorCode = s.readInt();
    return finishDecode();
}

void MatchmakeFailedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void MatchmakeFailedMessage::clearFields()
{
    // Starting at -1 keeps a code that was never set apart from a code of 0; destruct() puts the
    // same value back.
    m_errorCode = -1;
}
