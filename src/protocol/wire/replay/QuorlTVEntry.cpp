/*
 * Reads and writes one feed entry: an owned string, a flag, eight numbers, and a replay number and
 * id that are present only when a second flag says so. The fields are told apart by position
 * alone, so encode and decode must keep the same order and the same condition.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/replay/QuorlTVEntry.h"

QuorlTVEntry::QuorlTVEntry()
{
    clearFields();
}

// Defaulted here because deleting the string needs the complete String type.
QuorlTVEntry::~QuorlTVEntry() = default;
QuorlTVEntry::QuorlTVEntry(QuorlTVEntry&&) noexcept = default;
QuorlTVEntry& QuorlTVEntry::operator=(QuorlTVEntry&&) noexcept = default;

void QuorlTVEntry::encode(ChecksumEncoder& encoder) const
{
    encoder.writeString(m_battleLogJson.get());
    encoder.writeBoolean(m_flag);
    encoder.writeVInt(m_valueC);
    encoder.writeVInt(m_valueD);
    encoder.writeVInt(m_valueE);
    encoder.writeVInt(m_valueF);
    encoder.writeVInt(m_valueG);
    encoder.writeVInt(m_valueH);
    encoder.writeVInt(m_valueI);
    encoder.writeVInt(m_valueJ);
    encoder.writeBoolean(m_hasReplay);
    // The flag just written tells the reader whether these two fields follow. When it is false,
    // values set in them are not sent.
    if (m_hasReplay) {
        encoder.writeVInt(m_replayValue);
        encoder.writeLogicLong(&m_replayId);
    }
}

void QuorlTVEntry::decode(ByteStream& stream)
{
    m_battleLogJson.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_flag = stream.readBoolean();
    m_valueC = stream.readVInt();
    m_valueD = stream.readVInt();
    m_valueE = stream.readVInt();
    m_valueF = stream.readVInt();
    m_valueG = stream.readVInt();
    m_valueH = stream.readVInt();
    m_valueI = stream.readVInt();
    m_valueJ = stream.readVInt();
    m_hasReplay = stream.readBoolean();
    // Without the block both fields keep what they held: in a fresh entry, -1 and a default
    // LogicLong.
    if (m_hasReplay) {
        m_replayValue = stream.readVInt();
        LogicLongCodec::decodeAsInts(&stream, m_replayId);
    }
}

void QuorlTVEntry::destruct()
{
    clearFields();
}

void QuorlTVEntry::clearFields()
{
    m_battleLogJson.reset();
    m_flag = false;
    m_valueC = 0;
    m_valueD = 0;
    m_valueE = 0;
    m_valueF = 0;
    m_valueG = 0;
    // Starts at 1 where the other lettered values start at 0, so an entry encoded without a call
    // to setValueH sends 1.
    m_valueH = 1;
    m_valueI = 0;
    m_valueJ = 0;
    m_hasReplay = false;
m_replayValue = -1;
m_replayId = LogicLong();
}

void QuorlTVEntry::setBattleLogJson(std::unique_ptr<String> value)
{
    m_battleLogJson = std::move(value);
}

std::unique_ptr<String> QuorlTVEntry::takeBattleLogJson()
{
    return std::move(m_battleLogJson);
}
