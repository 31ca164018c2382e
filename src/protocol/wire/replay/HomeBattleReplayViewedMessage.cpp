/*
 * Carries one number and one replay id between the message's fields and its stream. In both
 * directions the base class part comes first, then the number, then the id, so encode and decode
 * have to change together.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/replay/HomeBattleReplayViewedMessage.h"

HomeBattleReplayViewedMessage::HomeBattleReplayViewedMessage() : QuillonMessage(0)
{
    clearFields();
}

HomeBattleReplayViewedMessage::~HomeBattleReplayViewedMessage() = default;

bool HomeBattleReplayViewedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_value);
    s.writeLogicLong(&m_replayId);
    return true;
}

MessageDecodeResult HomeBattleReplayViewedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_value = s.readVInt();
    LogicLongCodec::decodeAsInts(&s, m_replayId);
    return finishDecode();
}

void HomeBattleReplayViewedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void HomeBattleReplayViewedMessage::clearFields()
{
    // The constructor depends on this line, because m_value has no initializer of its own.
    m_value = 0;
    m_replayId = LogicLong();
}
