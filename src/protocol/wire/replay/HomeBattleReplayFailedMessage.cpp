/*
 * Carries one error code as an int after the base class part.
 */
#include "protocol/wire/replay/HomeBattleReplayFailedMessage.h"

HomeBattleReplayFailedMessage::HomeBattleReplayFailedMessage() : QuillonMessage(0)
{
    // Sets the code to 0, so a message encoded before its code is set sends 0 and not an undefined
    // value.
    clearFields();
}

HomeBattleReplayFailedMessage::~HomeBattleReplayFailedMessage() = default;

bool HomeBattleReplayFailedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeInt(m_errorCode);
    return true;
}

MessageDecodeResult HomeBattleReplayFailedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_errorCode = s.readInt();
    return finishDecode();
}

void HomeBattleReplayFailedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void HomeBattleReplayFailedMessage::clearFields()
{
    m_errorCode = 0;
}
