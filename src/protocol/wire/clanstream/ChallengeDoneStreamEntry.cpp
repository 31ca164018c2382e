/*
 * Writes and reads a stream entry about a finished challenge: a battle log string, four VInts, two
 * booleans and an optional replay part. The second boolean tells the reader whether the replay
 * part follows. The base class fields come first in both directions.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clanstream/ChallengeDoneStreamEntry.h"

ChallengeDoneStreamEntry::ChallengeDoneStreamEntry()
{
    clearFields();
}

ChallengeDoneStreamEntry::~ChallengeDoneStreamEntry() = default;

void ChallengeDoneStreamEntry::encode(ChecksumEncoder& encoder) const
{
    StreamEntry::encode(encoder);
    encoder.writeString(m_battleLog.get());
    encoder.writeVInt(m_valueW);
    encoder.writeVInt(m_valueX);
    encoder.writeVInt(m_valueY);
    encoder.writeVInt(m_valueZ);
    encoder.writeBoolean(m_flag);
    encoder.writeBoolean(m_hasReplay);
    // Without a replay the body ends at the flag. With one, a VInt and a LogicLong follow, so
    // writing them without the flag would leave data that decode does not read.
    if (m_hasReplay) {
        encoder.writeVInt(m_replayValue);
        encoder.writeLogicLong(&m_replayId);
    }
}

void ChallengeDoneStreamEntry::decode(ByteStream& stream)
{
    StreamEntry::decode(stream);
    m_battleLog.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_valueW = stream.readVInt();
    m_valueX = stream.readVInt();
    m_valueY = stream.readVInt();
    m_valueZ = stream.readVInt();
    m_flag = stream.readBoolean();
    m_hasReplay = stream.readBoolean();
    // Depends on the flag read just before, so the flag must stay ahead of the replay fields.
    if (m_hasReplay) {
        m_replayValue = stream.readVInt();
        LogicLongCodec::decodeAsInts(&stream, m_replayId);
    }
}

void ChallengeDoneStreamEntry::destruct()
{
    clearFields();
    StreamEntry::destruct();
}

void ChallengeDoneStreamEntry::clearFields()
{
    m_battleLog.reset();
    m_valueW = 0;
    m_valueX = 0;
    m_valueY = 0;
    m_valueZ = 0;
    m_flag = false;
    m_hasReplay = false;
m_replayValue = -1;
m_replayId = LogicLong();
}

void ChallengeDoneStreamEntry::setBattleLog(std::unique_ptr<String> value)
{
    m_battleLog = std::move(value);
}

std::unique_ptr<String> ChallengeDoneStreamEntry::takeBattleLog()
{
    // Leaves m_battleLog null, and the caller now owns the log.
    return std::move(m_battleLog);
}
