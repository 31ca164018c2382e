/*
 * Carries a number and a block of replay bytes, passing the bytes on without looking inside them.
 */
#include "protocol/wire/replay/HomeBattleReplayDataMessage.h"

HomeBattleReplayDataMessage::HomeBattleReplayDataMessage() : QuillonMessage(0)
{
    clearFields();
}

HomeBattleReplayDataMessage::~HomeBattleReplayDataMessage() = default;

bool HomeBattleReplayDataMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_value);
    writeWireBytes(s, m_replayData);
    return true;
}

MessageDecodeResult HomeBattleReplayDataMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_value = s.readVInt();
    // The bytes are read with the same maximum that the string fields of the ranking rows use.
    m_replayData = readWireBytes(s, ChecksumEncoder::MAX_STRING_BYTES);
    return finishDecode();
}

void HomeBattleReplayDataMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void HomeBattleReplayDataMessage::clearFields()
{
    m_value = 0;
    m_replayData.reset();
}
