/*
 * Writes and reads a replay request: the replay id, an optional second id, four VInts, five flags
 * and one last VInt. The fields are told apart only by position, so encode() and decode() must
 * keep the same order. clearFields() gives the defaults to the constructor and destruct().
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/replay/HomeBattleReplayMessage.h"

HomeBattleReplayMessage::HomeBattleReplayMessage() : QuillonMessage(0)
{
    clearFields();
}

HomeBattleReplayMessage::~HomeBattleReplayMessage() = default;

bool HomeBattleReplayMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_replayId);
    writeOptionalLogicLong(s, m_secondId);
    s.writeVInt(m_replayValue);
    s.writeVInt(m_entryValue);
    s.writeVInt(m_value);
    s.writeVInt(m_sourceCode);
    // Flag 3 goes out before flags 0, 1, 2 and 4. Sorting these lines by number on one side only
    // would put the values into the wrong flags without changing how many are read.
    s.writeBoolean(m_sourceFlag3);
    s.writeBoolean(m_sourceFlag0);
    s.writeBoolean(m_sourceFlag1);
    s.writeBoolean(m_sourceFlag2);
    s.writeBoolean(m_sourceFlag4);
    s.writeVInt(m_trailingValue);
    return true;
}

MessageDecodeResult HomeBattleReplayMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    LogicLongCodec::decodeAsInts(&s, m_replayId);
    m_secondId = readOptionalLogicLong(s);
    m_replayValue = s.readVInt();
    m_entryValue = s.readVInt();
    m_value = s.readVInt();
    m_sourceCode = s.readVInt();
    m_sourceFlag3 = s.readBoolean();
    m_sourceFlag0 = s.readBoolean();
    m_sourceFlag1 = s.readBoolean();
    m_sourceFlag2 = s.readBoolean();
    m_sourceFlag4 = s.readBoolean();
    m_trailingValue = s.readVInt();
    return finishDecode();
}

void HomeBattleReplayMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void HomeBattleReplayMessage::clearFields()
{
    m_replayId = LogicLong();
    m_secondId.reset();
    // With the source code at 0, a request that sets none of the four VInts before the flags sends
    // -1, -1, -1 and 0.
    m_replayValue = -1;
    m_entryValue = -1;
    m_value = -1;
    m_sourceCode = 0;
    m_sourceFlag3 = false;
    m_sourceFlag0 = false;
    m_sourceFlag1 = false;
    m_sourceFlag2 = false;
    m_sourceFlag4 = false;
    m_trailingValue = 0;
}
