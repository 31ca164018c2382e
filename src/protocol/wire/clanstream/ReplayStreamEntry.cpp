/*
 * Moves a shared replay between the object and the stream: kind, replay id, message, battle log
 * and six further numbers. The message is an owned pointer while the battle log is a String held
 * by value, so they use different read and write calls. Encode and decode follow one order, and
 * clearFields sets the defaults.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clanstream/ReplayStreamEntry.h"

ReplayStreamEntry::ReplayStreamEntry()
{
    clearFields();
}

ReplayStreamEntry::~ReplayStreamEntry() = default;

void ReplayStreamEntry::encode(ChecksumEncoder& encoder) const
{
    StreamEntry::encode(encoder);
    encoder.writeVInt(m_replayKind);
    encoder.writeLogicLong(&m_replayId);
    encoder.writeString(m_message.get());
    // Takes the String itself, as the log is a member and cannot be null. Its reader is
    // readStringReference.
    encoder.writeStringReference(m_battleLog);
    encoder.writeVInt(m_valueD);
    encoder.writeVInt(m_valueE);
    encoder.writeVInt(m_valueF);
    encoder.writeVInt(m_valueG);
    encoder.writeVInt(m_valueH);
    encoder.writeVInt(m_valueI);
}

void ReplayStreamEntry::decode(ByteStream& stream)
{
    StreamEntry::decode(stream);
    m_replayKind = stream.readVInt();
    // Matches writeLogicLong, which decode must not read in the VInt form.
    LogicLongCodec::decodeAsInts(&stream, m_replayId);
    m_message.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_battleLog = stream.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_valueD = stream.readVInt();
    m_valueE = stream.readVInt();
    m_valueF = stream.readVInt();
    m_valueG = stream.readVInt();
    m_valueH = stream.readVInt();
    m_valueI = stream.readVInt();
}

void ReplayStreamEntry::destruct()
{
    clearFields();
    StreamEntry::destruct();
}

void ReplayStreamEntry::clearFields()
{
    m_replayKind = 0;
    m_replayId = LogicLong();
    m_message.reset();
    // A value member cannot be null, so clearing assigns an empty String.
    m_battleLog = String();
    m_valueD = 0;
    m_valueE = 0;
    m_valueF = 0;
    m_valueG = 0;
    // The last two numbers start at -1, while the four before them start at 0.
    m_valueH = -1;
    m_valueI = -1;
}

void ReplayStreamEntry::setMessage(std::unique_ptr<String> value)
{
    m_message = std::move(value);
}

std::unique_ptr<String> ReplayStreamEntry::takeMessage()
{
    return std::move(m_message);
}

void ReplayStreamEntry::setBattleLog(const String& value)
{
    m_battleLog = value;
}
