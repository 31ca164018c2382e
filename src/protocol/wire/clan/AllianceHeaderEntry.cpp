/*
 * Writes and reads one clan summary as a run of unnamed fields, so encode and decode must keep the
 * same order. The record is embedded in larger payloads: the caller supplies the encoder or
 * stream, and nothing here marks where a record starts or ends. clearFields sets the defaults for
 * both the constructor and destruct.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clan/AllianceHeaderEntry.h"

AllianceHeaderEntry::AllianceHeaderEntry()
{
    clearFields();
}

// Defaulted here and not in the header, because deleting the owned name needs the complete String
// type, which the header only forward-declares.
AllianceHeaderEntry::~AllianceHeaderEntry() = default;
AllianceHeaderEntry::AllianceHeaderEntry(AllianceHeaderEntry&&) noexcept = default;
AllianceHeaderEntry& AllianceHeaderEntry::operator=(AllianceHeaderEntry&&) noexcept = default;

void AllianceHeaderEntry::encode(ChecksumEncoder& encoder) const
{
    encoder.writeLogicLong(&m_allianceId);
    // Lends the raw pointer, which is null when no name is set; the record keeps ownership.
    encoder.writeString(m_name.get());
    encoder.writeVInt(m_badge);
    encoder.writeVInt(m_allianceType);
    encoder.writeVInt(m_memberCount);
    encoder.writeVInt(m_score);
    encoder.writeVInt(m_requiredScore);
    encoder.writeVInt(m_valueH1);
    encoder.writeVInt(m_valueH2);
    encoder.writeVInt(m_valueH3);
    encoder.writeVInt(m_valueH4);
    encoder.writeVInt(m_donations);
    encoder.writeVInt(m_valueH6);
    encoder.writeVInt(m_valueH7);
    encoder.writeVInt(m_location);
    encoder.writeBoolean(m_flagH);
}

void AllianceHeaderEntry::decode(ByteStream& stream)
{
    LogicLongCodec::decodeAsInts(&stream, m_allianceId);
    // reset takes ownership of the string that was read and frees the name held before.
    m_name.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_badge = stream.readVInt();
    m_allianceType = stream.readVInt();
    m_memberCount = stream.readVInt();
    m_score = stream.readVInt();
    m_requiredScore = stream.readVInt();
    m_valueH1 = stream.readVInt();
    m_valueH2 = stream.readVInt();
    m_valueH3 = stream.readVInt();
    m_valueH4 = stream.readVInt();
    m_donations = stream.readVInt();
    m_valueH6 = stream.readVInt();
    m_valueH7 = stream.readVInt();
    m_location = stream.readVInt();
    m_flagH = stream.readBoolean();
}

void AllianceHeaderEntry::destruct()
{
    clearFields();
}

void AllianceHeaderEntry::clearFields()
{
    m_allianceId = LogicLong();
    m_name.reset();
    m_badge = -1;
    m_allianceType = 0;
    m_memberCount = 0;
    m_score = 0;
    m_requiredScore = 0;
    m_valueH1 = 0;
    m_valueH2 = 0;
    m_valueH3 = 0;
    m_valueH4 = 0;
    m_donations = 0;
    m_valueH6 = 0;
    m_valueH7 = 0;
    m_location = 0;
    m_flagH = false;
}

void AllianceHeaderEntry::setName(std::unique_ptr<String> value)
{
    m_name = std::move(value);
}

std::unique_ptr<String> AllianceHeaderEntry::takeName()
{
    // Moving out leaves m_name null, so a second call returns null and getName does too.
    return std::move(m_name);
}
