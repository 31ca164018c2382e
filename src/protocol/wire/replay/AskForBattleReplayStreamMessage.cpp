/*
 * Sends one avatar id after the base class part and reads it back.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/replay/AskForBattleReplayStreamMessage.h"

AskForBattleReplayStreamMessage::AskForBattleReplayStreamMessage() : QuillonMessage(0)
{
    clearFields();
}

AskForBattleReplayStreamMessage::~AskForBattleReplayStreamMessage() = default;

bool AskForBattleReplayStreamMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_avatarId);
    return true;
}

MessageDecodeResult AskForBattleReplayStreamMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Reads the id in the form that writeLogicLong() gives it in encode(), so the two calls must
    // be changed together.
    LogicLongCodec::decodeAsInts(&s, m_avatarId);
    return finishDecode();
}

void AskForBattleReplayStreamMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AskForBattleReplayStreamMessage::clearFields()
{
    m_avatarId = LogicLong();
}
